# The login key and the login-address service's reply: unit tests and a fuzzer.
add_executable(login_portable_tests
  tests/core/LoginKeyTests.cpp
  tests/core/LoginReplyTests.cpp)
target_link_libraries(login_portable_tests PRIVATE sljy_core GTest::gtest_main)
gtest_discover_tests(login_portable_tests)

# The reader is compiled into the fuzzer itself so that libFuzzer's coverage instrumentation sees it.
add_executable(login_reply_fuzzer fuzz/LoginReplyFuzzer.cpp core/LoginReply.cpp)
target_include_directories(login_reply_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(login_reply_fuzzer PRIVATE -fsanitize=fuzzer -O1)
target_link_options(login_reply_fuzzer PRIVATE -fsanitize=fuzzer)

# Seeds: replies the service gives and the shapes the reader must refuse. libFuzzer adds what it
# finds to this folder in the build tree.
set(login_corpus ${CMAKE_BINARY_DIR}/fuzz/login-corpus)
set(login_seeds
  [[{"code":1,"url":"http://g.example/play?t=abc"}]]
  [[ {"CODE":1.5,"Url":"\u00e9\/x","data":{"url":[1,{"a":null}]},"url":"y"} trailing]]
  [[{"code":"1","url":true,"code":-2e3}]])
set(login_seed_number 0)
foreach(seed IN LISTS login_seeds)
  math(EXPR login_seed_number "${login_seed_number} + 1")
  file(WRITE ${login_corpus}/seed${login_seed_number}.json "${seed}")
endforeach()
add_test(NAME LoginReplyFuzz.Smoke
         COMMAND login_reply_fuzzer -max_total_time=10 -max_len=4096 -timeout=10 ${login_corpus}
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
set_tests_properties(LoginReplyFuzz.Smoke PROPERTIES TIMEOUT 120)
