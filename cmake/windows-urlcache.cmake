# The browser cache purge's tests.
add_executable(urlcache_tests tests/game/UrlCacheTests.cpp)
target_link_libraries(urlcache_tests PRIVATE test_support gtest_main)
gtest_add_tests(TARGET urlcache_tests TEST_LIST urlcache_test_list)
# The tests empty the prefix's whole URL cache; tests that fill it must not run alongside.
set_tests_properties(${urlcache_test_list} PROPERTIES TIMEOUT 120 RESOURCE_LOCK wininet_url_cache)

# Timing under Wine is not a test: built on request with `cmake --build <dir> --target purge_bench`.
add_executable(purge_bench EXCLUDE_FROM_ALL bench/PurgeBench.cpp)
target_link_libraries(purge_bench PRIVATE sljy_game)
