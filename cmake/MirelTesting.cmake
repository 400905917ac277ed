# Test and benchmark helpers shared by every test folder.
include_guard(GLOBAL)

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  # The Windows build compiles GoogleTest from the sources Debian ships.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  # GoogleTest 1.12 and later define these names themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
endif()

# mirel_add_test(<name> SOURCES <files...> LIBS <targets...> [ARGS <args...>])
# One executable and one CTest test per call.
function(mirel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  mirel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
endfunction()

# mirel_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# Benchmarks are built but never run by CTest: figures come from running them.
function(mirel_add_bench name)
  if(NOT MIREL_BUILD_BENCHMARKS)
    return()
  endif()
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  mirel_warnings(${name})
endfunction()
