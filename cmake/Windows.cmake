# sljy.exe and its tests, cross-built with MinGW-w64; tests run under Wine through the emulator.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE NOMINMAX WINVER=0x0601 _WIN32_WINNT=0x0601)
add_compile_options(-municode -finput-charset=UTF-8 -fexec-charset=UTF-8
                    $<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra> $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
# Windows' own DLLs only: the C and C++ runtimes and winpthreads go into the executable.
add_link_options(-static -static-libgcc -static-libstdc++)
# The executable is a download: code is compiled for size and what nothing calls is left out. The
# loops that decode, premultiply and resample the pictures while the launcher starts stay compiled
# for speed.
add_compile_options(-ffunction-sections -fdata-sections $<$<CONFIG:Release>:-Os>)
add_link_options(-Wl,--gc-sections)
set_source_files_properties(core/PngReader.cpp core/Premultiply.cpp core/Resample.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CONFIG:Release>:-O3>)

# One library per layer, each listing its own sources and linking only the layers below it:
# core < platform < ui < browser < the windows (common, launcher, game, hostwindows) < app < sljy.exe.
# tools/check-layers runs before any of them compiles and fails the build on an include that points
# up a layer or round a cycle.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(check_layers ALL
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-layers ${CMAKE_SOURCE_DIR}
  COMMENT "Checking that includes point down the layers")

include(${CMAKE_CURRENT_LIST_DIR}/core.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/delay-imports.cmake)

add_library(sljy_platform STATIC
  platform/AnsiText.cpp
  platform/CodePage.cpp
  platform/StartupTrace.cpp
  platform/Dpi.cpp
  platform/Error.cpp
  platform/HttpClient.cpp
  platform/Process.cpp
  platform/Registry.cpp
  platform/Shell.cpp
  platform/VersionInfo.cpp
  platform/WebAddress.cpp)
target_link_libraries(sljy_platform PUBLIC sljy_core ole32 oleaut32 uuid shell32 shlwapi user32 gdi32
                      advapi32 ${version_delay_lib} ${urlmon_delay_lib} ${winhttp_delay_lib})

add_library(sljy_ui STATIC
  ui/Application.cpp
  ui/Controls.cpp
  ui/Picture.cpp
  ui/PictureStore.cpp
  ui/ErrorReport.cpp
  ui/Form.cpp
  ui/Menus.cpp
  ui/WinControl.cpp)
target_link_libraries(sljy_ui PUBLIC sljy_platform comctl32 msimg32)

add_library(sljy_browser STATIC
  browser/EventSink.cpp
  browser/FeatureControl.cpp
  browser/HtmlDocument.cpp
  browser/OleContainer.cpp
  browser/PageKeys.cpp
  browser/WebBrowser.cpp)
target_link_libraries(sljy_browser PUBLIC sljy_ui)

# The windows: each is built alone and meets the others only through common/Peers.h.
add_library(sljy_common STATIC common/UserActions.cpp)
target_link_libraries(sljy_common PUBLIC sljy_ui)

add_library(sljy_launcher STATIC launcher/LoginView.cpp)
target_link_libraries(sljy_launcher PUBLIC sljy_common sljy_browser)

# WinINet is kept out of every unit that includes <winhttp.h>: MinGW's two headers cannot share a
# translation unit.
add_library(sljy_game STATIC
  game/AutoRun.cpp
  game/DocumentTakeover.cpp
  game/GameSizes.cpp
  game/GameView.cpp
  game/HotKeys.cpp
  game/TitleBar.cpp
  game/TrayIcon.cpp
  game/UrlCache.cpp
  game/WebBrowserDispatch.cpp)
target_link_libraries(sljy_game PUBLIC sljy_common sljy_browser ${wininet_delay_lib})

add_library(sljy_hostwindows STATIC
  hostwindows/Unit3.cpp
  hostwindows/Unit6.cpp)
target_link_libraries(sljy_hostwindows PUBLIC sljy_common)

# The program's start: self-install, shortcut, uninstall and the wiring of the windows.
add_library(sljy_app STATIC
  app/FileRemoval.cpp
  app/FinishingCopy.cpp
  app/Install.cpp
  app/RunningLaunchers.cpp
  app/Shortcut.cpp
  app/SingleInstance.cpp
  app/Uninstall.cpp
  app/UninstallCommandLine.cpp
  app/UninstallEntry.cpp
  app/Wiring.cpp)
target_link_libraries(sljy_app PUBLIC sljy_launcher sljy_game sljy_hostwindows)

set(sljy_layers sljy_core sljy_platform sljy_ui sljy_browser sljy_common sljy_launcher sljy_game
                sljy_hostwindows sljy_app)
foreach(layer IN LISTS sljy_layers)
  add_dependencies(${layer} check_layers)
endforeach()

# The pictures go into every executable that builds windows: the program and its tests.
add_library(sljy_pictures OBJECT ${artwork_generated}/pictures.rc)
set_source_files_properties(${artwork_generated}/pictures.rc PROPERTIES OBJECT_DEPENDS "${artwork}")

add_executable(sljy WIN32 app/WinMain.cpp app/TerminateHandler.cpp res/sljy.rc $<TARGET_OBJECTS:sljy_pictures>)
target_link_libraries(sljy PRIVATE sljy_app)
target_link_options(sljy PRIVATE -municode -s)  # wWinMain; no symbols in what ships
set_source_files_properties(res/sljy.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/res/sljy.ico;${CMAKE_SOURCE_DIR}/res/sljy.manifest")

# GoogleTest from Debian's sources, built by this toolchain.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(test_support STATIC
  tests/support/FakeDocument.cpp
  tests/support/FolderLinks.cpp
  tests/support/HttpServer.cpp
  tests/support/Processes.cpp
  tests/support/ProgramWindows.cpp
  tests/support/StandInControl.cpp
  tests/support/Windows.cpp)
# Resources are not pulled out of a static library: every test executable links them itself, but
# for one that compiles the pictures into a resource script of its own (SLJY_OWN_PICTURES).
target_sources(test_support INTERFACE
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:SLJY_OWN_PICTURES>>>:$<TARGET_OBJECTS:sljy_pictures>>)
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_support PUBLIC sljy_app gtest ws2_32)

include(GoogleTest)

add_executable(windows_tests
  tests/app/ShortcutTests.cpp
  tests/platform/ComObjectTests.cpp
  tests/platform/RegistryTests.cpp
  tests/ui/ApplicationTests.cpp
  tests/ui/HoverPairTests.cpp
  tests/ui/PictureTests.cpp)
target_link_libraries(windows_tests PRIVATE test_support gtest_main)
gtest_add_tests(TARGET windows_tests TEST_LIST windows_test_list)
set_tests_properties(${windows_test_list} PROPERTIES TIMEOUT 60)

# The shortcut's name must not depend on the ANSI code page, which Wine takes from the locale.
add_executable(codepage_tests tests/app/ShortcutCodePageTests.cpp)
target_link_libraries(codepage_tests PRIVATE test_support gtest_main)
add_test(NAME ShortcutCodePage.Cp950 COMMAND codepage_tests --gtest_filter=ShortcutCodePage.Cp950*)
set_tests_properties(ShortcutCodePage.Cp950 PROPERTIES ENVIRONMENT "LC_ALL=zh_TW.UTF-8" TIMEOUT 60)
add_test(NAME ShortcutCodePage.Cp1252 COMMAND codepage_tests --gtest_filter=ShortcutCodePage.Cp1252*)
set_tests_properties(ShortcutCodePage.Cp1252 PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 60)

# Each start-up case runs the real sljy.exe in a profile of its own: Wine names the profile
# folder after the Unix user.
add_executable(startup_tests tests/app/StartupTests.cpp)
target_link_libraries(startup_tests PRIVATE test_support gtest_main)
target_compile_definitions(startup_tests PRIVATE SLJY_EXE_UNIX_PATH="$<TARGET_FILE:sljy>")
add_dependencies(startup_tests sljy)
foreach(case FirstStart BrandFolderPresent InstallFolderPresent FromInstalledCopy BrandPathIsAFile
             UnreadableProfile ProfileTooDeep WindowsAndOwners HotKeysWorkFromAnywhereAndLeaveNothingBehind
             AHotKeyTakenElsewhereStaysWithoutEffect FirstStartUnderAWesternCodePage
             ReplacesTheInstalledCopyInOneStep ALinkedFolderIsNotFollowed AnInstalledCopyOfTheSameBytesStays
             AShortcutThatSaysTheSameStays
             ASecondStartBringsTheRunningLauncherBack)
  string(TOLOWER "sljy_${case}" user)
  if(case STREQUAL "ProfileTooDeep")
    string(REPEAT "d" 240 user)
  endif()
  # Wine takes the ANSI code page from the locale: 950 for Traditional Chinese, 1252 for C.
  set(locale zh_TW.UTF-8)
  if(case STREQUAL "FirstStartUnderAWesternCodePage")
    set(locale C.UTF-8)
  endif()
  add_test(NAME Startup.${case} COMMAND startup_tests --gtest_filter=Startup.${case})
  set_tests_properties(Startup.${case} PROPERTIES
    ENVIRONMENT "USER=${user};LOGNAME=${user};LC_ALL=${locale}" TIMEOUT 90)
endforeach()

# Each window unit builds its own copy of the portal address table.
list(TRANSFORM sljy_layers REPLACE "^(.+)$" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE layer_objects)
add_test(NAME PortalAddresses.EachWindowUnitHoldsItsOwnCopy
         COMMAND ${CMAKE_SOURCE_DIR}/tests/core/check-address-copies ${MINGW_NM} "${layer_objects}"
         COMMAND_EXPAND_LISTS)
# The uninstall entry and "/uninstall", each case in a profile of its own whose name holds a space.
add_executable(uninstall_tests tests/app/UninstallTests.cpp)
target_link_libraries(uninstall_tests PRIVATE test_support gtest_main)
target_compile_definitions(uninstall_tests PRIVATE SLJY_EXE_UNIX_PATH="$<TARGET_FILE:sljy>")
add_dependencies(uninstall_tests sljy)
foreach(case EntryFollowsTheInstalledCopy CancelChangesNothing FromTheInstalledCopyWhileALauncherRuns
             FromADownloadedCopy ALinkInPlaceOfAFolderIsNotFollowed ALockedPieceIsReportedAndTheRestGoes
             ALauncherThatDoesNotEndStopsIt)
  string(TOLOWER "sljy uninstall ${case}" user)
  add_test(NAME Uninstall.${case} COMMAND uninstall_tests --gtest_filter=Uninstall.${case})
  set_tests_properties(Uninstall.${case} PROPERTIES
    ENVIRONMENT "USER=${user};LOGNAME=${user};LC_ALL=zh_TW.UTF-8" TIMEOUT 240)
endforeach()

# Stand-ins for the delay-loaded DLLs, each under the DLL's name with all its exports, for the tests
# that plant them where the program runs (VERSION.dll aside: Wine's own user32 imports it).
set(planted_dir ${CMAKE_BINARY_DIR}/planted)
set(planted_dlls "")
foreach(name urlmon winhttp wininet)
  file(STRINGS ${delay_import_dir}/${name}.exports exports)
  list(TRANSFORM exports APPEND "=PlantedExport")
  list(JOIN exports "\n" body)
  file(WRITE ${planted_dir}/${name}.def "EXPORTS\n${body}\n")
  add_library(planted_${name} SHARED tests/fixtures/PlantedDll.cpp ${planted_dir}/${name}.def)
  set_target_properties(planted_${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${planted_dir} ARCHIVE_OUTPUT_DIRECTORY ${planted_dir}/lib)
  list(APPEND planted_dlls planted_${name})
endforeach()
add_dependencies(uninstall_tests ${planted_dlls})
target_compile_definitions(uninstall_tests PRIVATE SLJY_PLANTED_DLLS_UNIX_PATH="${planted_dir}")

add_test(NAME Executable.PortableGuiStatic
         COMMAND ${CMAKE_SOURCE_DIR}/tests/app/check-executable $<TARGET_FILE:sljy>)

# Subsystems with build files of their own.
include(${CMAKE_CURRENT_LIST_DIR}/windows-browser.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/windows-urlcache.cmake)

# The launcher window, its backdrop and the taskbar host.
add_executable(open_recorder WIN32 tests/fixtures/OpenRecorder.cpp)
target_link_options(open_recorder PRIVATE -municode)
add_executable(launcher_tests tests/launcher/LauncherTests.cpp tests/browser/FeatureControlTests.cpp
                              tests/launcher/ShowHideTests.cpp)
target_link_libraries(launcher_tests PRIVATE test_support gtest_main)
target_compile_definitions(launcher_tests PRIVATE SLJY_OPEN_RECORDER_UNIX_PATH="$<TARGET_FILE:open_recorder>")
add_dependencies(launcher_tests open_recorder)
gtest_add_tests(TARGET launcher_tests TEST_LIST launcher_test_list)
set_tests_properties(${launcher_test_list} PROPERTIES TIMEOUT 90)
# Every window at the system DPIs 96, 120, 144 and 192: each case runs the executable again as a
# child with Wine's LogPixels set, so the cases run as CTest tests of their own.
add_executable(dpi_tests tests/ui/DpiScalingTests.cpp tests/fixtures/scale-probe.rc)
set_target_properties(dpi_tests PROPERTIES SLJY_OWN_PICTURES ON)
file(GLOB probe_art CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/art/ScaleProbe*.png)
set_source_files_properties(tests/fixtures/scale-probe.rc PROPERTIES
  INCLUDE_DIRECTORIES "${artwork_generated};${CMAKE_SOURCE_DIR}/tests/fixtures"
  OBJECT_DEPENDS "${artwork_generated}/pictures.rc;${artwork};${probe_art}")
target_link_libraries(dpi_tests PRIVATE test_support)
add_dependencies(dpi_tests sljy_pictures)  # which generates the picture list scale-probe.rc includes
target_compile_definitions(dpi_tests PRIVATE SLJY_EXE_UNIX_PATH="$<TARGET_FILE:sljy>")
add_dependencies(dpi_tests sljy)
foreach(case ArtworkScales.TheCoarsestArtworkAtLeastAsFineAsTheDpiIsDrawn
             ArtworkScales.AScaleNotCarriedIsMadeFromTheNextFinerDrawing Manifest.AsksForPerMonitorV2WithTheSystemAwareFallback SystemDpi.At96 SystemDpi.At120
             SystemDpi.At144 SystemDpi.At192)
  add_test(NAME ${case} COMMAND dpi_tests --gtest_filter=${case})
  set_tests_properties(${case} PROPERTIES TIMEOUT 180)
endforeach()
# Figures, not tests: built on request, run under Wine inside a display.
add_executable(paint_bench EXCLUDE_FROM_ALL bench/PaintBench.cpp)
target_link_libraries(paint_bench PRIVATE test_support)
add_executable(registry_bench EXCLUDE_FROM_ALL bench/RegistryBench.cpp)
target_link_libraries(registry_bench PRIVATE sljy_browser)
include(${CMAKE_CURRENT_LIST_DIR}/windows-login.cmake)

# The game window: placement, states and the hand-off from the launcher.
add_executable(game_tests tests/game/GameWindowTests.cpp tests/game/PlayingTests.cpp
                          tests/browser/PageKeysTests.cpp tests/browser/PageZoomTests.cpp
                          tests/game/PageCallsTests.cpp
                          tests/game/ScriptBridgeTests.cpp tests/game/WindowPartsTests.cpp)
target_link_libraries(game_tests PRIVATE test_support gtest_main)
add_executable(tray_menu_tests tests/game/TrayMenuTests.cpp)
target_link_libraries(tray_menu_tests PRIVATE test_support gtest_main)
gtest_add_tests(TARGET tray_menu_tests TEST_LIST tray_menu_test_list)
set_tests_properties(${tray_menu_test_list} PROPERTIES TIMEOUT 90)
gtest_add_tests(TARGET game_tests TEST_LIST game_test_list)
set_tests_properties(${game_test_list} PROPERTIES TIMEOUT 90)

# The game start through the login-address service, end to end. tools/wine-ctest runs the tests
# in a network namespace where the portal's host names resolve to 127.0.0.1; the test plays the
# service there on port 80.
set(portal_hosts www.${SLJY_PORTAL_DOMAIN} ${SLJY_PORTAL_DOMAIN} ${SLJY_GAME_SITE_HOST} ${SLJY_SOCIAL_HOST})
string(REPLACE ";" " " portal_hosts_line "${portal_hosts}")
file(WRITE ${CMAKE_BINARY_DIR}/portal-hosts.txt "${portal_hosts_line}\n")
add_executable(login_service_tests tests/app/LoginServiceTests.cpp)
target_link_libraries(login_service_tests PRIVATE test_support gtest_main)
target_compile_definitions(login_service_tests PRIVATE SLJY_EXE_UNIX_PATH="$<TARGET_FILE:sljy>")
add_dependencies(login_service_tests sljy)
gtest_add_tests(TARGET login_service_tests TEST_LIST login_service_test_list)
set_tests_properties(${login_service_test_list} PROPERTIES TIMEOUT 240)
add_dependencies(login_service_tests ${planted_dlls})
target_compile_definitions(login_service_tests PRIVATE SLJY_PLANTED_DLLS_UNIX_PATH="${planted_dir}")

# Start-up time against a bare Win32 window, with the stamps both programs write when
# SLJY_STARTUP_TRACE names a file: built on request, run under Wine inside a display:
# startup_bench.exe <sljy.exe> <bare_window.exe> [runs].
add_executable(bare_window WIN32 EXCLUDE_FROM_ALL bench/BareWindow.cpp platform/StartupTrace.cpp)
target_include_directories(bare_window PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(bare_window PRIVATE -municode)
add_executable(startup_bench EXCLUDE_FROM_ALL bench/StartupBench.cpp)
target_link_libraries(startup_bench PRIVATE test_support)
target_link_options(startup_bench PRIVATE -municode)
add_dependencies(startup_bench sljy bare_window)
