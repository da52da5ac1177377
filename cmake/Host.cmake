# Modules that include no Windows header, built for this machine under the sanitizers.
find_package(GTest REQUIRED)

set(sanitize -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(-Wall -Wextra -Werror ${sanitize})
add_link_options(${sanitize})

include(${CMAKE_CURRENT_LIST_DIR}/core.cmake)

add_executable(portable_tests
  tests/core/PortalAddressesTests.cpp
  tests/core/PortalRulesTests.cpp
  tests/core/KeyRoutingTests.cpp
  tests/core/PlacementTests.cpp
  tests/core/PathTextTests.cpp
  tests/core/DpiTests.cpp
  tests/core/GameModesTests.cpp
  tests/core/ResampleTests.cpp
  tests/core/ArtworkLayoutTests.cpp
  tests/core/TextsTests.cpp
  tests/core/ScriptBridgeTests.cpp
  tests/core/LoginStartTests.cpp)
target_link_libraries(portable_tests PRIVATE sljy_core GTest::gtest_main)
target_compile_definitions(portable_tests PRIVATE
  SLJY_TEST_PORTAL_DOMAIN="${SLJY_PORTAL_DOMAIN}")
include(GoogleTest)
gtest_discover_tests(portable_tests)

# The artwork's layout table's generator.
add_test(NAME ArtworkLayout.Generator COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/gen_layout_tests.py)

include(${CMAKE_CURRENT_LIST_DIR}/host-png.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/host-login.cmake)
