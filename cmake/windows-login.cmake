# The game start through the login-address service: key, request, reply and the conversions.
add_executable(login_tests
  tests/core/LoginKeyTests.cpp
  tests/core/LoginReplyTests.cpp
  tests/platform/AnsiTextTests.cpp
  tests/platform/HttpClientTests.cpp
  tests/platform/WebAddressTests.cpp)
target_link_libraries(login_tests PRIVATE test_support gtest_main)
gtest_add_tests(TARGET login_tests TEST_LIST login_test_list)
set_tests_properties(${login_test_list} PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8;SLJY_TEST_ACP=1252" TIMEOUT 60)
# Wine takes the ANSI code page from the locale: the conversions once more under code page 950, and
# under UTF-8 (a locale without an ANSI code page), the only one where a byte-order mark is a character.
add_test(NAME AnsiText.Cp950 COMMAND login_tests --gtest_filter=AnsiText.*)
set_tests_properties(AnsiText.Cp950 PROPERTIES ENVIRONMENT "LC_ALL=zh_TW.UTF-8;SLJY_TEST_ACP=950" TIMEOUT 60)
add_test(NAME AnsiText.Utf8 COMMAND login_tests --gtest_filter=AnsiText.*)
set_tests_properties(AnsiText.Utf8 PROPERTIES ENVIRONMENT "LC_ALL=hi_IN.UTF-8;SLJY_TEST_ACP=65001" TIMEOUT 60)
