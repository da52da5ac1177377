// Pages follow the DPI their window is laid out at. The control scales a page by the system DPI
// only, so each window zooms its page by its own DPI over the system's, after each top-level page
// and after each move to a monitor of another DPI. Wine has no HTML engine here and one DPI for every
// monitor: the control is a stand-in that records the zoom asked of it (and passes it on to Wine's
// control, which has no page to zoom and refuses), top-level pages and frames
// are played by calling the windows' completion handlers as the control calls them, and a move is
// played by sending WM_DPICHANGED with the suggested rectangle.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/Dpi.h"
#include "windows/game/GameWindow.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/platform/Variant.h"
#include "support/FakeDocument.h"
#include "support/HttpServer.h"
#include "support/ProgramWindows.h"
#include "support/StandInControl.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::FakeObject;
using test_support::StandInControl;

namespace {

int SystemDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

using Zooms = std::vector<std::pair<OLECMDID, LONG>>;

Zooms ZoomTo(int percent) { return {{OLECMDID_OPTICAL_ZOOM, percent}}; }

class PageZoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standIns_.ok()) << "the stand-in control is registered in the process";
    program_.TaskbarHost()->Show();
    test_support::PumpMessagesFor(100ms);
    game_ = standIns_.For(program_.Game()->Browser);
    launcher_ = standIns_.For(program_.Launcher()->Browser);
    ASSERT_TRUE(game_ && launcher_);
    game_->execCalls.clear();
    launcher_->execCalls.clear();
  }

  void MoveToDpi(ui::TForm& form, int dpi) {
    RECT suggested{20, 20, 20 + core::ScaleToDpi(art::LauncherSize.width, dpi),
                   20 + core::ScaleToDpi(art::LauncherSize.height, dpi)};
    ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  }

  test_support::StandInControls standIns_;
  test_support::ProgramWindows program_;
  StandInControl* game_ = nullptr;
  StandInControl* launcher_ = nullptr;
};

}  // namespace

TEST_F(PageZoom, EachTopLevelPageIsZoomedToItsWindowsDpi) {
  ASSERT_EQ(SystemDpi(), 96) << "the tests' prefix runs at 96 DPI";
  auto document = FakeObject::Make({}, true);
  game_->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(document.get()));
  const auto url = platform::Variant::Text(L"http://www.brindle.example/playgame_ddd/91");
  const auto frame =
      program_.Launcher()->Browser.Application();  // another browser object than the game's own

  // At the system DPI the page is zoomed to 100 %: whatever an earlier monitor asked goes.
  program_.Game()->BrowserDocumentComplete(nullptr, game_, url.get());
  EXPECT_EQ(game_->execCalls, ZoomTo(100));

  // On a monitor of 150 %, at once and again after each top-level page; a frame changes nothing.
  game_->execCalls.clear();
  MoveToDpi(*program_.Game(), 144);
  EXPECT_EQ(game_->execCalls, ZoomTo(150));
  game_->execCalls.clear();
  program_.Game()->BrowserDocumentComplete(nullptr, frame.get(), url.get());
  EXPECT_EQ(game_->execCalls, Zooms{}) << "a frame";
  program_.Game()->BrowserDocumentComplete(nullptr, game_, url.get());
  EXPECT_EQ(game_->execCalls, ZoomTo(150));

  // The launcher is laid out at the DPI at which it fits the work area: its page follows that one.
  // On the tests' 1280x1024 screen that is 102 DPI rather than 144.
  MoveToDpi(*program_.Launcher(), 144);
  ASSERT_EQ(program_.Launcher()->Dpi(), 102);
  EXPECT_EQ(launcher_->execCalls, ZoomTo(106));
  launcher_->execCalls.clear();
  program_.Launcher()->BrowserDocumentComplete(nullptr, launcher_, url.get());
  EXPECT_EQ(launcher_->execCalls, ZoomTo(106));
  game_->document.reset();
}

}  // namespace sljy::win
