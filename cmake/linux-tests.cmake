# Tests of the Linux launcher with the real WebKitGTK, run by tools/linux-ctest against the demo portal
# in a private network namespace, inside a virtual display and on a private session bus.
find_package(GTest REQUIRED)
find_package(nlohmann_json REQUIRED)

add_executable(linux_shell_tests
  tests/linux/CommandLineTests.cpp
  tests/linux/DesktopTests.cpp
  tests/linux/HotKeyPortalTests.cpp
  tests/linux/PageTests.cpp
  tests/linux/Support.cpp
  tests/linux/SingleInstanceTests.cpp
  tests/linux/SystemTests.cpp
  tests/linux/TrayTests.cpp
  tests/linux/TestMain.cpp)
target_link_libraries(linux_shell_tests PRIVATE sljy_linux GTest::gtest nlohmann_json::nlohmann_json)
target_compile_options(linux_shell_tests PRIVATE -Wno-deprecated-declarations)
target_compile_definitions(linux_shell_tests PRIVATE SLJY_TEST_EXE="$<TARGET_FILE:sljy>"
                           SLJY_TEST_HOMES="${CMAKE_BINARY_DIR}/test-homes")
add_dependencies(linux_shell_tests sljy)
include(GoogleTest)
# Listed when CTest runs, inside the display the tests need.
gtest_discover_tests(linux_shell_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)

# The same launcher on a Wayland desktop: the test program starts weston in the virtual display.
add_executable(linux_wayland_tests tests/linux/WaylandTests.cpp tests/linux/Support.cpp tests/linux/TestMain.cpp)
target_link_libraries(linux_wayland_tests PRIVATE sljy_linux GTest::gtest nlohmann_json::nlohmann_json)
target_compile_options(linux_wayland_tests PRIVATE -Wno-deprecated-declarations)
target_compile_definitions(linux_wayland_tests PRIVATE SLJY_TEST_WAYLAND SLJY_TEST_EXE="$<TARGET_FILE:sljy>"
                           SLJY_TEST_HOMES="${CMAKE_BINARY_DIR}/test-homes")
gtest_discover_tests(linux_wayland_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)
