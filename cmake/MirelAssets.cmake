# Embedding of the frontend folder and the icon images through the generator
# that tools/CMakeLists.txt provides.
include_guard(GLOBAL)

# mirel_embed_frontend(<target> FUNCTION <name> DIR <folder>)
# Adds to <target> a generated source defining mirel::assets::<name>(), the
# asset table of every file under <folder>. The source is regenerated when a
# file changes, and (through the globbed list) when one is added or removed.
function(mirel_embed_frontend target)
  cmake_parse_arguments(A "" "FUNCTION;DIR" "" ${ARGN})
  get_property(gen GLOBAL PROPERTY MIREL_ASSET_GEN_COMMAND)
  get_property(gen_depends GLOBAL PROPERTY MIREL_ASSET_GEN_DEPENDS)
  file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${A_DIR}/*")
  # A removed file changes only this list, not any dependency's time stamp.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${A_FUNCTION}.files")
  string(REPLACE ";" "\n" listing "${files}")
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${listing}\n")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${A_FUNCTION}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${gen} table --dir "${A_DIR}" --function ${A_FUNCTION} --out "${out}"
    DEPENDS ${files} "${list_file}" ${gen_depends}
    COMMENT "Embedding ${A_DIR} as ${A_FUNCTION}()"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# mirel_embed_icons(<target> <size>=<png file>...)
# Adds to <target> a generated source defining mirel::assets::icon_png().
function(mirel_embed_icons target)
  get_property(gen GLOBAL PROPERTY MIREL_ASSET_GEN_COMMAND)
  get_property(gen_depends GLOBAL PROPERTY MIREL_ASSET_GEN_DEPENDS)
  set(files)
  foreach(pair IN LISTS ARGN)
    string(REGEX REPLACE "^[0-9]+=" "" file "${pair}")
    list(APPEND files "${file}")
  endforeach()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/icon_images.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${gen} icons --out "${out}" ${ARGN}
    DEPENDS ${files} ${gen_depends}
    COMMENT "Embedding the icon images"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
