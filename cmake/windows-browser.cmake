# The embedded browser control's tests against the real control under Wine.
add_executable(browser_tests
  tests/browser/HttpServerTests.cpp
  tests/browser/WebBrowserTests.cpp)
target_link_libraries(browser_tests PRIVATE test_support gtest_main)
gtest_add_tests(TARGET browser_tests TEST_LIST browser_test_list)
set_tests_properties(${browser_test_list} PROPERTIES TIMEOUT 60)
