# Embeds text files into the program as std::string_view constants.
#
#   mirel_embed_text(<target> OUTPUT <file.cpp> NAMESPACE <ns> FILES <files...>)
#
# generates <file.cpp> at build time, defining for each file
#   const std::string_view <ns>::<stem>
# where <stem> is the file name without extension, other characters than
# letters, digits and "_" turned into "_". The declarations are the caller's
# to write in a header. Editing an embedded file regenerates the source.
#
# Run as a script (cmake -P) this file writes the source itself.

if(CMAKE_SCRIPT_MODE_FILE)
  # Arguments: OUTPUT, NAMESPACE, FILES ("|"-separated absolute paths).
  string(REPLACE "|" ";" files "${FILES}")
  set(out "// Generated from the embedded text files; do not edit.\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
  foreach(file IN LISTS files)
    get_filename_component(stem "${file}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${stem}" symbol)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND out "\nnamespace {\nconstexpr char ${symbol}_bytes[] = {${bytes}'\\0'};\n}  // namespace\n"
                      "extern const std::string_view ${symbol};\n"
                      "const std::string_view ${symbol}{${symbol}_bytes, ${size}};\n")
  endforeach()
  string(APPEND out "\n}  // namespace ${NAMESPACE}\n")
  file(WRITE "${OUTPUT}" "${out}")
  return()
endif()

include_guard(GLOBAL)

function(mirel_embed_text target)
  cmake_parse_arguments(E "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  set(paths "")
  foreach(file IN LISTS E_FILES)
    get_filename_component(path "${file}" ABSOLUTE)
    list(APPEND paths "${path}")
  endforeach()
  string(REPLACE ";" "|" joined "${paths}")
  add_custom_command(
    OUTPUT "${E_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${E_OUTPUT}" "-DNAMESPACE=${E_NAMESPACE}" "-DFILES=${joined}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS ${paths} "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding text files in ${E_OUTPUT}"
    VERBATIM)
  target_sources(${target} PRIVATE "${E_OUTPUT}")
endfunction()
