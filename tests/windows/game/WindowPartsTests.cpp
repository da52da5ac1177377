// The game window's owned parts on their own: the tray icon and the hot keys.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "windows/game/HotKeys.h"
#include "windows/game/TrayIcon.h"
#include "support/Windows.h"
#include "windows/platform/Handles.h"

namespace sljy::win {

namespace {

// Exercises the tray icon and the global hot key against bare windows that are never shown. The
// tray tests compare what the object reports through Shown with what a helper finds for the pair
// of window and kIconId, so a flag that drifts from the real state is caught. The hot key tests
// probe shared system state instead: the global atom table and a competing RegisterHotKey. Inner
// blocks make a destructor run before the last checks.
constexpr UINT kIconId = 1002;
constexpr UINT kCallback = WM_APP + 1;

platform::UniqueHwnd MakeWindow() {
  return platform::UniqueHwnd(::CreateWindowExW(0, L"STATIC", L"parts", WS_POPUP, 0, 0, 10, 10, nullptr,
                                                nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

bool IconPresent(HWND window) { return test_support::TrayIconPresent(window, kIconId); }

}  // namespace

TEST(TrayIcon, ShownFromAddUntilRemoveOrItsEnd) {
  const platform::UniqueHwnd window = MakeWindow();
  ASSERT_TRUE(window);
  {
    game::TrayIcon icon(kIconId, kCallback);
    EXPECT_FALSE(icon.Shown());
    icon.Remove();  // nothing to take away
    icon.Add(window.get());
    EXPECT_TRUE(icon.Shown());
    EXPECT_TRUE(IconPresent(window.get()));
    icon.Remove();
    EXPECT_FALSE(icon.Shown());
    EXPECT_FALSE(IconPresent(window.get()));
    // The icon is up again when the block ends, so the check after the block tests the destructor
    // and not Remove.
    icon.Add(window.get());
    ASSERT_TRUE(IconPresent(window.get()));
  }
  EXPECT_FALSE(IconPresent(window.get())) << "an icon outlives its owner";
}

TEST(TrayIcon, ARestartedTaskbarGetsItBackOnlyWhileShown) {
  // Wine has no taskbar to restart: the test plays the shell, which has forgotten every icon by the
  // time it broadcasts the message.
  const platform::UniqueHwnd window = MakeWindow();
  ASSERT_TRUE(window);
  const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
  ASSERT_NE(taskbarCreated, 0u);
  ASSERT_EQ(game::TrayIcon::TaskbarCreatedMessage(), taskbarCreated);
  game::TrayIcon icon(kIconId, kCallback);
  EXPECT_FALSE(icon.OnMessage(WM_USER));

  icon.Add(window.get());
  test_support::ForgetTrayIcon(window.get(), kIconId);  // a taskbar's end
  ASSERT_FALSE(IconPresent(window.get()));
  EXPECT_TRUE(icon.OnMessage(taskbarCreated));
  EXPECT_TRUE(IconPresent(window.get()));

  icon.Remove();
  // The result says whether the message was the taskbar's, not whether an icon came back, so it
  // stays true after Remove.
  EXPECT_TRUE(icon.OnMessage(taskbarCreated));
  EXPECT_FALSE(IconPresent(window.get()));
}

TEST(TrayIcon, MovedToAnotherWindowLeavesNoIconBehind) {
  const platform::UniqueHwnd first = MakeWindow();
  const platform::UniqueHwnd second = MakeWindow();
  ASSERT_TRUE(first && second);
  game::TrayIcon icon(kIconId, kCallback);
  icon.Add(first.get());
  // No Remove stands between the two calls. An icon is known by its window and id together, so the
  // first one would stay if Add did not take it away.
  icon.Add(second.get());
  EXPECT_FALSE(IconPresent(first.get()));
  EXPECT_TRUE(IconPresent(second.get()));
  EXPECT_EQ(icon.Window(), second.get());
}

// F9, so that no key of the program under test is in the way.
TEST(GlobalHotKey, HoldsTheKeyAndItsAtomUntilItGoes) {
  const platform::UniqueHwnd window = MakeWindow();
  ASSERT_TRUE(window);
  const wchar_t name[] = L"WindowPartsTestKey";
  {
    game::GlobalHotKey key(window.get(), name, VK_F9);
    const ATOM atom = ::GlobalFindAtomW(name);
    ASSERT_NE(atom, 0);
    // Global string atoms start at 0xC000, while an application's hot key ids must lie below that,
    // hence the subtraction: atom 0xC123 gives id 0x123.
    EXPECT_EQ(key.Id(), static_cast<std::int32_t>(atom) - 0xC000);
    EXPECT_TRUE(key.Registered());
    EXPECT_FALSE(::RegisterHotKey(nullptr, 0x100, 0, VK_F9)) << "the key is not taken";
  }
  EXPECT_EQ(::GlobalFindAtomW(name), 0);
  EXPECT_TRUE(::RegisterHotKey(nullptr, 0x100, 0, VK_F9)) << "the key stays taken";
  ::UnregisterHotKey(nullptr, 0x100);
}

TEST(GlobalHotKey, AKeyTakenElsewhereStillGivesItsAtomBack) {
  const platform::UniqueHwnd window = MakeWindow();
  ASSERT_TRUE(window);
  // The test holds F9 first, so the registration inside the constructor has to fail while the atom
  // is still made and released.
  ASSERT_TRUE(::RegisterHotKey(nullptr, 0x100, 0, VK_F9));
  const wchar_t name[] = L"WindowPartsTestKey";
  {
    game::GlobalHotKey key(window.get(), name, VK_F9);
    EXPECT_FALSE(key.Registered());
  }
  EXPECT_EQ(::GlobalFindAtomW(name), 0);
  ::UnregisterHotKey(nullptr, 0x100);
}

}  // namespace sljy::win
