# Shared rules of every area: our code builds with every warning as an error.
set(ZELKO_WARNINGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 at -O2 reports std::optional and std::variant members as maybe-uninitialized where they are not.
  list(APPEND ZELKO_WARNINGS -Wno-maybe-uninitialized)
endif()

# zk_library(NAME [SHARED] [APP] SOURCES ... [PUBLIC ...] [PRIVATE ...])
# Makes the area library zk_NAME. APP marks an area that goes into the application module.
function(zk_library name)
  cmake_parse_arguments(ARG "SHARED;APP" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_SHARED)
    add_library(zk_${name} SHARED ${ARG_SOURCES})
    set_target_properties(zk_${name} PROPERTIES BUILD_RPATH_USE_ORIGIN ON INSTALL_RPATH "$ORIGIN")
  else()
    add_library(zk_${name} STATIC ${ARG_SOURCES})
  endif()
  target_compile_options(zk_${name} PRIVATE ${ZELKO_WARNINGS})
  target_include_directories(zk_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(zk_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ARG_APP)
    set_property(GLOBAL APPEND PROPERTY ZELKO_APP_AREAS zk_${name})
  endif()
endfunction()

# zk_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [ENV ...] [WRAP ...])
# One GoogleTest executable per area (sub-folders may add sources with target_sources); each test case becomes
# its own CTest test so CTest runs them in parallel.
function(zk_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  add_executable(${name}_tests ${ARG_SOURCES})
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name}_tests PRIVATE ${ZELKO_WARNINGS})
  target_compile_definitions(${name}_tests PRIVATE
    ZELKO_VECTORS_DIR="${ZELKO_VECTORS_DIR}"
    ZELKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZELKO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${name};${ARG_LABELS}" ENVIRONMENT "${ARG_ENV}" TIMEOUT 300)
endfunction()

# zk_present_units(OUT unit...) keeps, in order, the unit folders below the current one that have code yet.
function(zk_present_units out)
  set(present)
  foreach(unit IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${unit}/CMakeLists.txt)
      list(APPEND present ${unit})
    endif()
  endforeach()
  set(${out} ${present} PARENT_SCOPE)
endfunction()

# zk_fuzz(NAME SOURCES ... [DEPS ...]) makes the libFuzzer target NAME_fuzz (only in a ZELKO_FUZZ build) and a
# short test that runs it from the seeds in fuzz/NAME/ beside the calling CMakeLists.txt; what it finds new goes
# to the build's own corpus folder, never into the sources.
function(zk_fuzz name)
  if(NOT ZELKO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}_fuzz ${ARG_SOURCES})
  set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name}_fuzz PRIVATE ${ZELKO_WARNINGS})
  target_include_directories(${name}_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name}_fuzz PRIVATE ${ARG_DEPS})
  set(found ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus)
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${name}_fuzz_short
    COMMAND ${name}_fuzz -max_total_time=${ZELKO_FUZZ_SECONDS} -runs=2000000 -max_len=4096 -rss_limit_mb=2048
      -timeout=10 ${found} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
  set_tests_properties(${name}_fuzz_short PROPERTIES LABELS "fuzz" TIMEOUT 120)
  add_dependencies(fuzzers ${name}_fuzz)
endfunction()
