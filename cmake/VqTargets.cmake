# One place that applies warnings and sanitizer options to every target.
function(vq_apply_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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
function(vq_add_test name)
  add_executable(${name} ${ARGN})
  vq_apply_options(${name})
  target_link_libraries(${name} PRIVATE vq_engine vq_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  if(VQ_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/leak_check_at_end.cpp)
  endif()
  # LC_ALL=C: without a Language key in config.ini the game takes the locale's language;
  # tests expect the game's own default whatever the machine's locale is.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen;LC_ALL=C")
endfunction()

# A benchmark program: prints figures, never asserts on time.
function(vq_add_bench name)
  add_executable(${name} ${ARGN})
  vq_apply_options(${name})
  target_link_libraries(${name} PRIVATE vq_engine benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
