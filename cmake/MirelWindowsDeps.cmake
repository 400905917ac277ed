# Libraries that Debian ships for the Windows build only as sources, built
# here with the cross compiler. Nothing is downloaded: scripts/setup.sh
# --windows fetches the sources with apt-get.
include_guard(GLOBAL)

# nlohmann-json is header-only and serves as Debian installs it. Its own
# package file would put all of /usr/include on the include path, where the
# build machine's C library headers shadow MinGW's; this package exposes the
# json headers alone.
set(mirel_json_root "${CMAKE_BINARY_DIR}/cross-packages")
find_path(MIREL_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT MIREL_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
file(MAKE_DIRECTORY "${mirel_json_root}/include" "${mirel_json_root}/nlohmann_json")
file(CREATE_LINK "${MIREL_JSON_INCLUDE}/nlohmann" "${mirel_json_root}/include/nlohmann" SYMBOLIC)
file(WRITE "${mirel_json_root}/nlohmann_json/nlohmann_jsonConfig.cmake" "\
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"${mirel_json_root}/include\")
endif()
")
file(READ "${MIREL_JSON_INCLUDE}/nlohmann/detail/abi_macros.hpp" mirel_json_abi)
string(REGEX MATCH "NLOHMANN_JSON_VERSION_MAJOR ([0-9]+)" _ "${mirel_json_abi}")
set(mirel_json_major "${CMAKE_MATCH_1}")
file(WRITE "${mirel_json_root}/nlohmann_json/nlohmann_jsonConfigVersion.cmake" "\
set(PACKAGE_VERSION ${mirel_json_major})
if(PACKAGE_FIND_VERSION_MAJOR STREQUAL \"${mirel_json_major}\")
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
")
set(nlohmann_json_DIR "${mirel_json_root}/nlohmann_json" CACHE PATH "" FORCE)

# Brotli's decoder, from Debian's source package (apt-get source brotli).
file(GLOB mirel_brotli_candidates LIST_DIRECTORIES true /usr/src/brotli-*)
list(SORT mirel_brotli_candidates COMPARE NATURAL ORDER DESCENDING)
list(GET mirel_brotli_candidates 0 mirel_brotli_default)
set(MIREL_BROTLI_SOURCE_DIR "${mirel_brotli_default}" CACHE PATH
    "Unpacked Brotli source package (its c/ folder holds the decoder)")
if(NOT EXISTS "${MIREL_BROTLI_SOURCE_DIR}/c/dec/decode.c")
  message(FATAL_ERROR "Brotli sources not found at '${MIREL_BROTLI_SOURCE_DIR}'; "
                      "run scripts/setup.sh --windows or set MIREL_BROTLI_SOURCE_DIR")
endif()
file(GLOB mirel_brotlidec_sources "${MIREL_BROTLI_SOURCE_DIR}/c/common/*.c" "${MIREL_BROTLI_SOURCE_DIR}/c/dec/*.c")
add_library(mirel_brotlidec STATIC ${mirel_brotlidec_sources})
target_include_directories(mirel_brotlidec SYSTEM PUBLIC "${MIREL_BROTLI_SOURCE_DIR}/c/include")
add_library(mirel::brotlidec ALIAS mirel_brotlidec)
