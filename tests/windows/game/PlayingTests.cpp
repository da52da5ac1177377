// What the player touches while playing: the title bar, its questions and commands, start with
// Windows, the boss key with its tray icon, and the hot keys.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/PortalAddresses.h"
#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/platform/Shell.h"
#include "support/HttpServer.h"
#include "support/Processes.h"
#include "support/ProgramWindows.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::DialogWatcher;
using test_support::PumpMessagesFor;
using test_support::PumpMessagesUntil;

namespace {

// The per-user key whose values Windows runs as commands when the user logs on.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Points at the middle of the control in the title bar's coordinates: left 100, width 40, top 4
// and height 22 give 120,15. The message goes to the title bar's window, which finds the control
// under the point. It is sent, not posted, so the handler has run when this returns.
void MoveOver(const game::GameWindow& game, const ui::TControl& control) {
  const LPARAM at = MAKELPARAM(control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
  ::SendMessageW(game.TitleBar.Handle(), WM_MOUSEMOVE, 0, at);
}

// Press and release at the same point, with the button flag set only for the press, as Windows
// reports it. A command that asks a question keeps this call waiting until the question is
// answered, so a DialogWatcher has to be created beforehand.
void ClickOn(const game::GameWindow& game, const ui::TControl& control) {
  const LPARAM at = MAKELPARAM(control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
  ::SendMessageW(game.TitleBar.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(game.TitleBar.Handle(), WM_LBUTTONUP, 0, at);
}

bool TrayIconPresent(HWND window) {
  return test_support::TrayIconPresent(window, game::GameWindow::TrayIconId);
}

// Starts every test with the game visible in its work-area placement and the taskbar host shown,
// then lets the messages this causes run out.
class Playing : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.TaskbarHost()->Show();
    program_.Game()->Show();
    program_.Game()->WorkAreaPlacement();
    PumpMessagesFor(100ms);
  }
  // Runs after a failed assertion too, so a test that stops while the game is in the tray leaves
  // no icon behind for the next one.
  void TearDown() override { program_.Game()->RemoveTrayIcon(program_.Game()->Handle()); }

  // Records the addresses a browser is sent to, and keeps it where it is.
  static void RecordNavigations(browser::TWebBrowser& browser, std::vector<std::wstring>& into) {
    browser.OnBeforeNavigate2 = [&into](ui::TObject*, IDispatch*, const VARIANT& url, const VARIANT&,
                                        const VARIANT&, const VARIANT&, const VARIANT&, bool& cancel) {
      // An address that is not a string, or is a null one, is recorded as a question mark, so the
      // navigation still counts.
      into.push_back(url.vt == VT_BSTR && url.bstrVal ? url.bstrVal : L"?");
      cancel = true;
    };
  }

  test_support::ProgramWindows program_;
  // Refers into program_ and must be declared after it, because members are initialised in the
  // order of their declaration.
  ui::TApplication& app_ = program_.app;
};

}  // namespace

TEST_F(Playing, HoverHighlightsAndTheBackgroundPutsEveryButtonBack) {
  MoveOver(*program_.Game(), program_.Game()->PaymentButton);
  PumpMessagesFor(50ms);
  // The plain picture and its lit twin trade places, so one of the two is visible at a time.
  EXPECT_FALSE(program_.Game()->PaymentButton.Visible());
  EXPECT_TRUE(program_.Game()->PaymentButtonLit.Visible());
  // Over the background, where no button stands.
  ::SendMessageW(program_.Game()->TitleBar.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 15));
  EXPECT_TRUE(program_.Game()->PaymentButton.Visible());
  EXPECT_FALSE(program_.Game()->PaymentButtonLit.Visible());
}

TEST_F(Playing, TheToggleHighlightsTheFaceOfWhatAClickDoes) {
  // The rest depends on starting in full mode, where the toggle shows the button for normal size.
  ASSERT_TRUE(program_.Game()->FullMode);
  MoveOver(*program_.Game(), program_.Game()->NormalButton);
  EXPECT_TRUE(program_.Game()->NormalButtonLit.Visible());
  EXPECT_FALSE(program_.Game()->FullButtonLit.Visible());
  // While lit, neither plain face may show, or two pictures would stand in the same spot.
  EXPECT_FALSE(program_.Game()->NormalButton.Visible());
  EXPECT_FALSE(program_.Game()->FullButton.Visible());
  program_.Game()->ResetHoverImages();
  EXPECT_TRUE(program_.Game()->NormalButton.Visible());
  EXPECT_FALSE(program_.Game()->FullButton.Visible());

  // The mode has changed, so after a reset the toggle offers the way back to full size and the lit
  // face must change with it.
  program_.Game()->ToggleNormalFull(nullptr);  // normal size now
  program_.Game()->ResetHoverImages();
  MoveOver(*program_.Game(), program_.Game()->FullButton);
  EXPECT_TRUE(program_.Game()->FullButtonLit.Visible());
  EXPECT_FALSE(program_.Game()->NormalButtonLit.Visible());
}

// Both the reset and the mouse moving over the background put plain buttons back. Hiding the close
// button has to survive either path, and neither picture of the pair may return.
TEST_F(Playing, AHiddenCloseButtonStaysHiddenThroughResets) {
  program_.Game()->HideCloseButton();
  program_.Game()->ResetHoverImages();
  ::SendMessageW(program_.Game()->TitleBar.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 15));
  EXPECT_FALSE(program_.Game()->CloseButton.Visible());
  EXPECT_FALSE(program_.Game()->CloseButtonLit.Visible());
}

TEST_F(Playing, ThePopupMenuHoldsItsFiveItemsInOrder) {
  const auto& items = program_.Game()->TrayMenu.Items();
  ASSERT_EQ(items.size(), 5u);
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {{L"RefreshItem", L"刷新"},
                                                                {L"AfterRefresh", L"-"},
                                                                {L"ClearCacheItem", L"清理缓存"},
                                                                {L"AfterClearCache", L"-"},
                                                                {L"StartWithWindowsItem", L"开机启动"}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Name, expected[i].first);
    EXPECT_EQ(items[i].Caption, expected[i].second);
  }
  // Asks the real menu as well, since the item list alone would not show that Windows holds the
  // same five.
  EXPECT_EQ(::GetMenuItemCount(program_.Game()->TrayMenu.Handle()), 5);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  // TRUE means the 1 is a position, not a command id: the second entry, AfterRefresh. Its caption
  // of a single dash must have become a separator.
  ASSERT_TRUE(::GetMenuItemInfoW(program_.Game()->TrayMenu.Handle(), 1, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
}

TEST_F(Playing, CloseAsksThenLeavesTheGameForTheLauncher) {
  // Declared before the handlers that hold references to them are installed.
  std::vector<std::wstring> game, launcher;
  RecordNavigations(program_.Game()->Browser, game);
  RecordNavigations(program_.Launcher()->Browser, launcher);
  // Hidden first, so that finding the launcher visible at the end proves the close command showed
  // it.
  program_.Launcher()->Hide();
  {
    // The inner block ends this watcher before the next one starts, so the cancelling answer can't
    // reach the second question.
    DialogWatcher watcher(IDCANCEL);
    ClickOn(*program_.Game(), program_.Game()->CloseButton);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, L"提示");
    EXPECT_EQ(watcher.Seen()[0].text, L"您正在游戲中，確認退出？");
    EXPECT_TRUE(watcher.Seen()[0].informationIcon);
  }
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
  const RECT before = [this] {
    RECT r{};
    ::GetWindowRect(program_.Game()->Handle(), &r);
    return r;
  }();

  DialogWatcher watcher(IDOK);
  ClickOn(*program_.Game(), program_.Game()->CloseButton);
  // Both navigations are reported through events, so messages are pumped until each browser has
  // asked for an address.
  PumpMessagesUntil([&] { return !game.empty() && !launcher.empty(); }, 10s);
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_TRUE(::IsWindowVisible(program_.Launcher()->Handle()));
  EXPECT_TRUE(::IsWindowVisible(program_.Backdrop()->Handle()));
  // The blank page ends the game's page; hiding the window alone would leave it running.
  EXPECT_EQ(game, std::vector<std::wstring>{L"about:blank"});
  EXPECT_EQ(launcher, std::vector<std::wstring>{core::PortalHomeUrl.wide});
  RECT after{};
  ::GetWindowRect(program_.Game()->Handle(), &after);
  EXPECT_TRUE(::EqualRect(&before, &after)) << "size and place stay for the next game";
  EXPECT_FALSE(app_.Terminated());
}

TEST_F(Playing, RefreshAndClearCacheAskFirst) {
  test_support::HttpServer server;
  program_.Game()->Browser.Navigate(server.Url("/game"));
  // Waits for the first load, so the request counts that follow start from a known 1.
  ASSERT_TRUE(server.WaitForRequests("/game", 1, 20s));
  {
    DialogWatcher watcher(IDCANCEL);
    program_.Game()->RefreshPage(nullptr);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].text, L"即將重新加載游戲，是否繼續？");
  }
  // Gives an unwanted reload time to reach the server before the count is read.
  PumpMessagesFor(300ms);
  EXPECT_EQ(server.RequestsFor("/game").size(), 1u);
  {
    DialogWatcher watcher(IDOK);
    ClickOn(*program_.Game(), program_.Game()->RefreshButton);
  }
  // Two in total: the first load and this one reload.
  EXPECT_TRUE(server.WaitForRequests("/game", 2, 20s));

  // Puts an entry into the WinINet cache by hand: reserve a file name, write the file, then commit
  // it under the address. The commit comes last because it records a file that must already exist.
  const std::wstring url = L"http://cache.test/game-page.js";
  wchar_t file[MAX_PATH] = {};
  ASSERT_TRUE(::CreateUrlCacheEntryW(url.c_str(), 0, L"js", file, 0));
  ASSERT_TRUE(test_support::WriteFileText(file, "var x;"));
  FILETIME none{};
  ASSERT_TRUE(::CommitUrlCacheEntryW(url.c_str(), file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr,
                                     nullptr));
  DialogWatcher watcher(IDOK);
  ClickOn(*program_.Game(), program_.Game()->ClearCacheButton);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, L"即將清理緩存，是否繼續？");
  DWORD size = 0;
  // With no buffer this call fails for an existing entry too, but then with
  // ERROR_INSUFFICIENT_BUFFER. The error code on the next line is what proves the entry is gone.
  EXPECT_FALSE(::GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Playing, MinimiseTakesTheGameAlongWithTheTaskbarHost) {
  ClickOn(*program_.Game(), program_.Game()->MinimiseButton);
  PumpMessagesFor(200ms);
  EXPECT_TRUE(::IsIconic(program_.TaskbarHost()->Handle()));
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  ::ShowWindow(program_.TaskbarHost()->Handle(), SW_RESTORE);
  PumpMessagesFor(200ms);
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
}

TEST_F(Playing, StartWithWindowsWritesThePathOverAnyValueAndSaysSo) {
  platform::UniqueRegKey key;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                              nullptr),
            ERROR_SUCCESS);
  // What another version, or this one from another folder, may have left there.
  const std::wstring stale[] = {L"C:\\old\\sljy.exe",
                                L"C:\\a much longer folder name than the test executable's\\sljy.exe"};
  DialogWatcher watcher(IDOK);
  for (const std::wstring& before : stale) {
    SCOPED_TRACE(std::string(before.begin(), before.end()));
    // The size of a registry string is given in bytes and includes the terminating null.
    ASSERT_EQ(
        ::RegSetValueExW(key.get(), L"SLJYAutoRun", 0, REG_SZ, reinterpret_cast<const BYTE*>(before.c_str()),
                         static_cast<DWORD>((before.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
    program_.Game()->StartWithWindows(nullptr);
    wchar_t data[1024] = {};
    // In bytes going in, and overwritten with the size of the stored value, so it is set afresh in
    // each round.
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(
        ::RegQueryValueExW(key.get(), L"SLJYAutoRun", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
        ERROR_SUCCESS);
    const std::wstring command = L"\"" + platform::ModuleFileName() + L"\"";
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // For a path of 10 characters the quotes make 12, the null 13, and two bytes per character
    // give 26.
    EXPECT_EQ(size, (command.size() + 1) * 2) << "the quoted path and its terminating null";
    EXPECT_EQ(std::wstring(data), command);
    ::RegDeleteValueW(key.get(), L"SLJYAutoRun");
  }
  ::RegDeleteValueW(key.get(), L"SLJYAutoRun");
  const auto seen = watcher.Seen();
  // One message for each of the two rounds.
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& dialog : seen) {
    EXPECT_EQ(dialog.text, L"打开开机启动成功");
    EXPECT_EQ(dialog.caption, app_.Title);
    // This is a plain message without an icon, unlike the questions, which carry the information
    // icon.
    EXPECT_FALSE(dialog.informationIcon || dialog.errorIcon);
  }
}

// Windows splits an unquoted command at its first space: "C:\\My Games\\x.exe" would start "C:\\My.exe".
TEST(StartWithWindows, APathWithASpaceIsQuoted) {
  test_support::TempFolder folder(L"autorun");
  // The space in the folder name is the point of the test: the path has to be the running
  // program's own, so the executable is copied there.
  const std::wstring games = folder.path() + L"\\My Games";
  ASSERT_TRUE(::CreateDirectoryW(games.c_str(), nullptr));
  const std::wstring copy = games + L"\\play tests.exe";
  ASSERT_TRUE(::CopyFileW(platform::ModuleFileName().c_str(), copy.c_str(), FALSE));
  // The copy writes the value from there and checks it holds its own path in quotes.
  test_support::ChildProcess child(
      copy, L"--gtest_filter=Playing.StartWithWindowsWritesThePathOverAnyValueAndSaysSo");
  // googletest exits with 0 when no test failed, so the child's exit code carries its verdict
  // back. The wait is bounded at 60 seconds.
  EXPECT_EQ(child.WaitForExit(60s), std::optional<DWORD>(0));
}

TEST_F(Playing, StartWithWindowsSaysNothingWithoutTheRunKey) {
  const std::wstring parent = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kRunKey);
  {
    DialogWatcher watcher(IDOK);
    program_.Game()->StartWithWindows(nullptr);
    // Leaves time for a late message box, since the test is about none appearing.
    PumpMessagesFor(300ms);
    EXPECT_TRUE(watcher.Seen().empty());
  }
  platform::UniqueRegKey key;
  // The command must not create the missing key either. The key is then put back for the tests and
  // programs that expect it.
  EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, key.put()), ERROR_SUCCESS);
  ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
}

TEST_F(Playing, TheBossKeyHidesIntoTheTrayAndADoubleClickBringsItBack) {
  RECT before{};
  ::GetWindowRect(program_.Game()->Handle(), &before);
  ClickOn(*program_.Game(), program_.Game()->BossKeyButton);  // the plain picture has no click of its own
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
  MoveOver(*program_.Game(), program_.Game()->BossKeyButton);  // it swaps in its twin, which takes the click
  ClickOn(*program_.Game(), program_.Game()->BossKeyButtonLit);
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_FALSE(::IsWindowVisible(program_.TaskbarHost()->Handle()));
  // The launcher and the backdrop go together: either both are visible or neither is.
  EXPECT_TRUE(::IsWindowVisible(program_.Launcher()->Handle()) ==
              ::IsWindowVisible(program_.Backdrop()->Handle()));
  EXPECT_TRUE(TrayIconPresent(program_.Game()->Handle()));

  // A single click does nothing; a double click restores.
  ::SendMessageW(program_.Game()->Handle(), game::GameWindow::TrayCallbackMessage, 0,
                 MAKELPARAM(WM_LBUTTONUP, 0));
  // The tray reports mouse messages in the low word of lParam; the release of a single click must
  // not restore the game.
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  ::SendMessageW(program_.Game()->Handle(), game::GameWindow::TrayCallbackMessage, 0,
                 MAKELPARAM(WM_LBUTTONDBLCLK, 0));
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_TRUE(::IsWindowVisible(program_.TaskbarHost()->Handle()));
  EXPECT_FALSE(TrayIconPresent(program_.Game()->Handle()));
  RECT after{};
  ::GetWindowRect(program_.Game()->Handle(), &after);
  // The trip through the tray must change neither the rectangle nor the full mode.
  EXPECT_TRUE(::EqualRect(&before, &after));
  EXPECT_TRUE(program_.Game()->FullMode);
}

// The hot-key message carries the modifiers in the low word of lParam and the key in the high
// word, so 0 and VK_F10 mean F10 alone. The key works from the game window's visibility: a visible
// game goes into the tray, a hidden one comes back, whether or not it has a tray icon.
TEST_F(Playing, F10HotKeyTogglesTheBossKeyEvenFromTheCloseState) {
  ::SendMessageW(program_.Game()->Handle(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F10));
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_TRUE(TrayIconPresent(program_.Game()->Handle()));
  ::SendMessageW(program_.Game()->Handle(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F10));
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_FALSE(TrayIconPresent(program_.Game()->Handle()));

  program_.Game()->Hide();  // as the close command leaves it
  ::SendMessageW(program_.Game()->Handle(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F10));
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
}

// Without the fixture, because the whole program has to end inside the test for its clean-up to be
// observed.
TEST(PlayingEnds, EndingTheApplicationInTheTrayLeavesNoIcon) {
  HWND game = nullptr;
  {
    test_support::ProgramWindows program;
    program.Game()->Show();
    // Kept outside the block, because the icon is looked up by window handle after the window
    // itself is gone.
    game = program.Game()->Handle();
    program.Game()->HideToTray(nullptr);
    ASSERT_TRUE(TrayIconPresent(game));
  }
  EXPECT_FALSE(TrayIconPresent(game));
  // Global atoms are not freed when a process ends, so a name still found here would mean the
  // program had not released it.
  EXPECT_EQ(::GlobalFindAtomW(L"MyHotKey"), 0);
}

TEST_F(Playing, ARestartedTaskbarGetsTheTrayIconBackOnlyInTheTray) {
  // Wine has no taskbar to restart: the test plays the shell, which broadcasts the message to
  // every top-level window once its new taskbar is up and has forgotten every icon by then.
  const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
  // Zero means the registration failed, and sending message 0 would test nothing.
  ASSERT_NE(taskbarCreated, 0u);
  ::SendMessageW(program_.Game()->Handle(), taskbarCreated, 0, 0);
  EXPECT_FALSE(TrayIconPresent(program_.Game()->Handle())) << "while playing there is no icon to bring back";

  program_.Game()->HideToTray(nullptr);
  ASSERT_TRUE(TrayIconPresent(program_.Game()->Handle()));
  // Without this the old icon would still be found, and the check below would pass even if nothing
  // had been added again.
  test_support::ForgetTrayIcon(program_.Game()->Handle(),
                               game::GameWindow::TrayIconId);  // the old taskbar's end
  ::SendMessageW(program_.Game()->Handle(), taskbarCreated, 0, 0);
  EXPECT_TRUE(TrayIconPresent(program_.Game()->Handle()));
  // Bringing the icon back must not bring the game back.
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));

  // The icon still leads back, and once back a restart adds none.
  ::SendMessageW(program_.Game()->Handle(), game::GameWindow::TrayCallbackMessage, 0,
                 MAKELPARAM(WM_LBUTTONDBLCLK, 0));
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_FALSE(TrayIconPresent(program_.Game()->Handle()));
  ::SendMessageW(program_.Game()->Handle(), taskbarCreated, 0, 0);
  EXPECT_FALSE(TrayIconPresent(program_.Game()->Handle()));
}

}  // namespace sljy::win
