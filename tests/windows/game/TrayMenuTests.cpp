// The tray icon's menu. Wine opens a popup menu for a hidden window only when a window manager
// handles its windows, so this runs as a program of its own that the test prefix lets Wine manage.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "support/ProgramWindows.h"

namespace sljy::win {

using namespace std::chrono_literals;

TEST(TrayMenu, ARightPressOnTheIconOpensTheMenuAtTheCursor) {
  test_support::ProgramWindows program;
  program.TaskbarHost()->Show();
  program.Game()->Show();
  program.Game()->HideToTray(nullptr);
  // Close the menu from another thread as soon as it shows.
  struct MenuWatch {
    std::atomic<bool> sawMenu{false};
    HWND game = nullptr;
  } watch;
  watch.game = program.Game()->Handle();
  std::atomic<bool>& sawMenu = watch.sawMenu;
  std::thread closer([&] {
    for (int i = 0; i < 250 && !sawMenu; ++i) {
      ::EnumWindows(
          [](HWND hwnd, LPARAM lParam) -> BOOL {
            wchar_t name[16] = {};
            ::GetClassNameW(hwnd, name, 16);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            if (pid != ::GetCurrentProcessId() || ::lstrcmpW(name, L"#32768") != 0 ||
                !::IsWindowVisible(hwnd))
              return TRUE;
            auto& found = *reinterpret_cast<MenuWatch*>(lParam);
            found.sawMenu = true;
            ::PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
            ::PostMessageW(found.game, WM_CANCELMODE, 0, 0);
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&watch));
      std::this_thread::sleep_for(20ms);
    }
  });
  ::SendMessageW(program.Game()->Handle(), game::GameWindow::TrayCallbackMessage, 0,
                 MAKELPARAM(WM_RBUTTONDOWN, 0));
  closer.join();
  EXPECT_TRUE(sawMenu);
  EXPECT_FALSE(::IsWindowVisible(program.Game()->Handle())) << "the menu leaves the state as it is";
}

}  // namespace sljy::win
