# The native Linux launcher: GTK 3, WebKitGTK 4.1 (HTTP through its libsoup 3), the tray through a
# StatusNotifierItem. One executable, build/linux/sljy, with the artwork inside.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SLJY_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0 gio-2.0)
pkg_check_modules(SLJY_TRAY REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
pkg_check_modules(SLJY_X11 REQUIRED IMPORTED_TARGET x11)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

add_compile_options(-Wall -Wextra -Werror)

include(${CMAKE_CURRENT_LIST_DIR}/core.cmake)

# The artwork as a GResource compiled into the program: every picture of the layout table at 100, 150
# and 200 %, the finer ones for scaled screens (GDK_SCALE) and a launcher scaled to fit.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/ArtResource.c
  COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --manual-register --c-name sljy_art
          --sourcedir=${CMAKE_SOURCE_DIR}/res/art --target=${CMAKE_BINARY_DIR}/generated/ArtResource.c
          ${CMAKE_BINARY_DIR}/generated/art.gresource.xml
  DEPENDS ${CMAKE_BINARY_DIR}/generated/art.gresource.xml ${artwork})

add_library(sljy_linux STATIC
  ${CMAKE_BINARY_DIR}/generated/ArtResource.c
  linux/Application.cpp
  linux/Art.cpp
  linux/Desktop.cpp
  linux/Dialogs.cpp
  linux/GameDesktop.cpp
  linux/GamePage.cpp
  linux/GameTitleBar.cpp
  linux/GameWindow.cpp
  linux/HotKeys.cpp
  linux/LauncherWindow.cpp
  linux/LoginService.cpp
  linux/PictureButton.cpp
  linux/PortalLinks.cpp
  linux/Program.cpp
  linux/ShortcutsPortal.cpp
  linux/Text.cpp
  linux/Tray.cpp)
# The version the Windows build carries in its version information.
target_compile_definitions(sljy_linux PUBLIC SLJY_VERSION="1.0.0.0")
target_link_libraries(sljy_linux PUBLIC sljy_core PkgConfig::SLJY_GTK PkgConfig::SLJY_TRAY
                      PkgConfig::SLJY_X11)
# The WebKitGTK 4.1 interfaces for cookies and script messages are the ones 4.1 has; their 6.0
# successors do not exist there.
target_compile_options(sljy_linux PRIVATE -Wno-deprecated-declarations)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/ArtResource.c PROPERTIES COMPILE_OPTIONS "-w")

add_executable(sljy linux/Main.cpp)
target_link_libraries(sljy PRIVATE sljy_linux)

# Start, memory and tray figures against a minimal WebKitGTK window (a program that prints ratios).
add_executable(linux_start_bench bench/LinuxStartBench.cpp)
target_link_libraries(linux_start_bench PRIVATE sljy_linux)
target_compile_options(linux_start_bench PRIVATE -Wno-deprecated-declarations)

# The demo portal answers on the portal's host names (tools/portal-demo, tools/run, the tests).
set(portal_hosts www.${SLJY_PORTAL_DOMAIN} ${SLJY_PORTAL_DOMAIN} ${SLJY_GAME_SITE_HOST} ${SLJY_SOCIAL_HOST})
string(REPLACE ";" " " portal_hosts_line "${portal_hosts}")
file(WRITE ${CMAKE_BINARY_DIR}/portal-hosts.txt "${portal_hosts_line}\n")
file(WRITE ${CMAKE_BINARY_DIR}/demo-portal-args.txt
     "--domain ${SLJY_PORTAL_DOMAIN} --game-site ${SLJY_GAME_SITE_HOST} --social-host ${SLJY_SOCIAL_HOST} --social-page ${SLJY_SOCIAL_PAGE}\n")

include(${CMAKE_CURRENT_LIST_DIR}/linux-tests.cmake)
