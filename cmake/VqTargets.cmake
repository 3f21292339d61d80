# One place that applies warnings and sanitizer options to every target.
function(vq_apply_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VQ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VQ_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(VQ_FUZZ)
    # Coverage for libFuzzer in everything the fuzz targets link, with the sanitizers.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

function(vq_add_executable name)
  add_executable(${name} ${ARGN})
  vq_apply_options(${name})
  target_link_libraries(${name} PRIVATE vq_engine)
endfunction()

# A GoogleTest program linked to the engine library; its cases are registered with ctest.
#   vq_add_test(name LABEL fast|demo|slow source...)
# The label picks a set for `ctest -L`: fast (unit tests, well under a second or two each), demo
# (reads the assembled demo content or plays whole stages), slow (whole-game runs).
function(vq_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "" "LABEL" "")
  if(NOT TEST_LABEL MATCHES "^(fast|demo|slow)$")
    message(FATAL_ERROR "vq_add_test(${name}): LABEL fast, demo or slow is required")
  endif()
  add_executable(${name} ${TEST_UNPARSED_ARGUMENTS})
  vq_apply_options(${name})
  target_link_libraries(${name} PRIVATE vq_engine vq_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  # The environment the tests assume is set by the program itself (ctest's ENVIRONMENT list
  # does not survive test discovery, and a test program may be run by hand).
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  if(VQ_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/leak_check_at_end.cpp)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${TEST_LABEL})
endfunction()

# A benchmark program: prints figures, never asserts on time.
function(vq_add_bench name)
  add_executable(${name} ${ARGN})
  vq_apply_options(${name})
  target_link_libraries(${name} PRIVATE vq_engine benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
