# The PNG reader and the backdrop's premultiply: unit tests (cross-checked against libpng), a fuzzer
# and benchmarks.
find_package(PNG REQUIRED)
find_package(benchmark REQUIRED)

set(png_sources core/PngReader.cpp core/Premultiply.cpp)

add_executable(png_tests
  tests/core/PngReaderTests.cpp
  tests/core/PngTestEncoder.cpp
  tests/core/PremultiplyTests.cpp)
target_link_libraries(png_tests PRIVATE sljy_core PNG::PNG GTest::gtest_main)
target_compile_definitions(png_tests PRIVATE SLJY_TEST_ART_DIR="${CMAKE_SOURCE_DIR}/res/art")
gtest_discover_tests(png_tests)

# The reader is compiled into the fuzzer itself so that libFuzzer's coverage instrumentation sees it.
add_executable(png_reader_fuzzer fuzz/PngReaderFuzzer.cpp core/PngReader.cpp)
target_include_directories(png_reader_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(png_reader_fuzzer PRIVATE -fsanitize=fuzzer -O1)
target_link_options(png_reader_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(png_reader_fuzzer PRIVATE ZLIB::ZLIB)

# libFuzzer adds what it finds to the first corpus folder: a copy of the artwork, never res/art.
file(GLOB png_seeds ${CMAKE_SOURCE_DIR}/res/art/*.png)
set(png_corpus ${CMAKE_BINARY_DIR}/fuzz/png-corpus)
add_custom_target(png_fuzz_corpus
  COMMAND ${CMAKE_COMMAND} -E make_directory ${png_corpus}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${png_seeds} ${png_corpus})
add_dependencies(png_reader_fuzzer png_fuzz_corpus)
# Inputs up to 32 KiB keep the run at thousands of executions a second; whole backdrop-sized
# pictures are the unit tests' part.
add_test(NAME PngReaderFuzz.Smoke
         COMMAND png_reader_fuzzer -max_total_time=15 -max_len=32768 -timeout=10 ${png_corpus}
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
set_tests_properties(PngReaderFuzz.Smoke PROPERTIES TIMEOUT 120)

# Benchmarks measure optimised code: their own copy of the sources, without the sanitizers and the
# debug build's -O0 that the directory gives everything else.
foreach(bench PngDecodeBench BackdropBench)
  add_executable(${bench} bench/${bench}.cpp ${png_sources})
  target_include_directories(${bench} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${bench} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Werror;-O2" LINK_OPTIONS "")
  target_compile_definitions(${bench} PRIVATE NDEBUG SLJY_BENCH_ART_DIR="${CMAKE_SOURCE_DIR}/res/art")
  target_link_libraries(${bench} PRIVATE ZLIB::ZLIB PNG::PNG benchmark::benchmark)
endforeach()
