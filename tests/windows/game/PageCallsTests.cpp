// The calls whose answers the flows do not examine: a control that refuses to navigate, reload or
// go full screen leaves every flow running to its end. And a reload of a page that has a document,
// which on Windows every page has and Wine's control never does: the stand-in control gives it one.
#include <winsock2.h>
#include <windows.h>
#include <mshtml.h>

#include <gtest/gtest.h>

#include "core/PortalAddresses.h"
#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "support/FakeDocument.h"
#include "support/HttpServer.h"
#include "support/ProgramWindows.h"
#include "support/StandInControl.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::DialogWatcher;
using test_support::FakeObject;
using test_support::PumpMessagesFor;
using test_support::StandInControl;

namespace {

constexpr HRESULT kRefused = E_ACCESSDENIED;

class PageCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standIns_.ok()) << "the stand-in control is registered in the process";
    launcher_ = standIns_.For(program_.Launcher()->Browser);
    game_ = standIns_.For(program_.Game()->Browser);
    ASSERT_TRUE(launcher_ && game_);
    program_.TaskbarHost()->Show();
    PumpMessagesFor(100ms);
  }

  void Refuse(StandInControl* control) {
    control->navigateResult = control->refreshResult = control->fullScreenResult = kRefused;
    control->navigations.clear();
  }

  void GiveDocument(StandInControl* control) {
    control->document = platform::ComPtr<IDispatch>::Copy(
        static_cast<IDispatch*>(FakeObject::Make({IID_IHTMLDocument2}).get()));
  }

  void PressF5() {
    ::SendMessageW(program_.TaskbarHost()->Handle(), WM_KEYDOWN, VK_F5, 0x00000001);
    ::SendMessageW(program_.TaskbarHost()->Handle(), WM_KEYUP, VK_F5, 0xC0000001);
  }

  test_support::StandInControls standIns_;
  test_support::ProgramWindows program_;
  StandInControl* launcher_ = nullptr;
  StandInControl* game_ = nullptr;
};

}  // namespace

TEST_F(PageCalls, AHandOffTheControlRefusesStillHidesTheLauncher) {
  Refuse(game_);
  DialogWatcher watcher(IDOK);
  // The launcher's page asks for the play page; the interception hands it over.
  const std::wstring play = core::PortalPlayUrl.wide + L"?server=3";
  program_.Launcher()->Browser.Navigate(play);
  test_support::PumpMessagesUntil([&] { return !program_.Launcher()->Visible(); }, 10s);
  EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_FALSE(::IsWindowVisible(program_.Launcher()->Handle()));
  EXPECT_FALSE(::IsWindowVisible(program_.Backdrop()->Handle()));
  EXPECT_EQ(game_->navigations, std::vector<std::wstring>{play});
  EXPECT_EQ(game_->fullScreenCalls, std::vector<bool>{true});
  EXPECT_TRUE(watcher.Seen().empty()) << "no error box";
}

TEST_F(PageCalls, BackHomeCloseRefreshAndF5RunToTheirEndWhenRefused) {
  Refuse(launcher_);
  Refuse(game_);
  GiveDocument(game_);  // the reload itself is refused, not its fallback
  program_.Game()->Show();
  program_.Launcher()->Hide();
  DialogWatcher watcher(IDOK);

  program_.Launcher()->GoHome(nullptr);
  EXPECT_EQ(launcher_->navigations, std::vector<std::wstring>{core::PortalHomeUrl.wide});

  program_.Game()->RefreshPage(nullptr);  // refresh, after its question
  EXPECT_EQ(game_->refreshCalls, 1);

  PressF5();
  EXPECT_EQ(game_->refreshCalls, 2);

  program_.Game()->LeaveGame(nullptr);  // back to the launcher, after its question
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_TRUE(::IsWindowVisible(program_.Launcher()->Handle()));
  EXPECT_EQ(game_->navigations, std::vector<std::wstring>{L"about:blank"});
  EXPECT_EQ(launcher_->navigations,
            (std::vector<std::wstring>{core::PortalHomeUrl.wide, core::PortalHomeUrl.wide}));

  PumpMessagesFor(200ms);
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 2u) << "the two questions, no error box";
  EXPECT_EQ(seen[0].text, L"即將重新加載游戲，是否繼續？");
  EXPECT_EQ(seen[1].text, L"您正在游戲中，確認退出？");
}

TEST_F(PageCalls, F5WithADocumentReloadsEachVisiblePageOnce) {
  GiveDocument(launcher_);
  GiveDocument(game_);
  launcher_->navigations.clear();
  game_->navigations.clear();
  // The control's own reload answers; nothing really loads.
  launcher_->refreshResult = game_->refreshResult = S_OK;

  // A press without its release does nothing.
  ::SendMessageW(program_.TaskbarHost()->Handle(), WM_KEYDOWN, VK_F5, 0x00000001);
  EXPECT_EQ(launcher_->refreshCalls + game_->refreshCalls, 0);

  ::SendMessageW(program_.TaskbarHost()->Handle(), WM_KEYUP, VK_F5, 0xC0000001);  // the game window is hidden
  EXPECT_EQ(launcher_->refreshCalls, 1);
  EXPECT_EQ(game_->refreshCalls, 0);

  program_.Game()->Show();
  PressF5();
  EXPECT_EQ(launcher_->refreshCalls, 2);
  EXPECT_EQ(game_->refreshCalls, 1);

  DialogWatcher watcher(IDOK);
  program_.Game()->RefreshPage(nullptr);
  EXPECT_EQ(game_->refreshCalls, 2);
  EXPECT_TRUE(launcher_->navigations.empty() && game_->navigations.empty())
      << "a page with a document is reloaded, not asked for by its address";
}

}  // namespace sljy::win
