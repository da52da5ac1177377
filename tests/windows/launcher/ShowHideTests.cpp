// Windows that show and hide each other: each real change raises its event once, and no handler
// comes back into its own window. Wine drops window-procedure calls nested deeper than 64, which
// would hide a recursion here; Windows has no such cap. So the tests count events and measure the
// nesting of each window's messages themselves instead of waiting for a crash.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>

#include "core/PortalAddresses.h"
#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "support/HttpServer.h"
#include "support/ProgramWindows.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::PumpMessagesFor;

namespace {

struct EventCounts {
  int shows = 0;
  int hides = 0;
  bool operator==(const EventCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EventCounts& c) {
  return out << c.shows << " shows, " << c.hides << " hides";
}

// Counts a form's OnShow and OnHide around the form's own handlers.
void Count(ui::TForm& form, EventCounts& counts) {
  form.OnShow = [inner = form.OnShow, &counts](ui::TObject* sender) {
    ++counts.shows;
    if (inner) inner(sender);
  };
  form.OnHide = [inner = form.OnHide, &counts](ui::TObject* sender) {
    ++counts.hides;
    if (inner) inner(sender);
  };
}

// The deepest nesting of one message in one window's procedure, over the recorder's lifetime,
// seen through this thread's window-procedure hooks.
class NestingRecorder {
 public:
  NestingRecorder() {
    current_ = this;
    before_ = ::SetWindowsHookExW(WH_CALLWNDPROC, Before, nullptr, ::GetCurrentThreadId());
    after_ = ::SetWindowsHookExW(WH_CALLWNDPROCRET, After, nullptr, ::GetCurrentThreadId());
  }
  ~NestingRecorder() {
    ::UnhookWindowsHookEx(before_);
    ::UnhookWindowsHookEx(after_);
    current_ = nullptr;
  }
  bool ok() const { return before_ && after_; }
  int Deepest(UINT message) const {
    int deepest = 0;
    for (const auto& [key, depth] : deepest_)
      if (key.second == message) deepest = std::max(deepest, depth);
    return deepest;
  }

 private:
  static bool Watched(UINT message) { return message == WM_SHOWWINDOW || message == WM_WINDOWPOSCHANGING; }
  static LRESULT CALLBACK Before(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ && Watched(call->message)) {
      const auto key = std::make_pair(call->hwnd, call->message);
      const int depth = ++current_->depth_[key];
      current_->deepest_[key] = std::max(current_->deepest_[key], depth);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK After(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ && Watched(call->message))
      --current_->depth_[{call->hwnd, call->message}];
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline NestingRecorder* current_ = nullptr;
  HHOOK before_ = nullptr;
  HHOOK after_ = nullptr;
  std::map<std::pair<HWND, UINT>, int> depth_;
  std::map<std::pair<HWND, UINT>, int> deepest_;
};

class ShowHide : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.TaskbarHost()->Show();
    PumpMessagesFor(100ms);
    // The pages stay where they are: what is asked of them does not matter here.
    for (browser::TWebBrowser* browser : {&program_.Launcher()->Browser, &program_.Game()->Browser})
      browser->OnBeforeNavigate2 = [](ui::TObject*, IDispatch*, const VARIANT&, const VARIANT&,
                                      const VARIANT&, const VARIANT&, const VARIANT&,
                                      bool& cancel) { cancel = true; };
    Count(*program_.Launcher(), launcher_);
    Count(*program_.Backdrop(), backdrop_);
    Count(*program_.Game(), game_);
  }

  void HandOffAndReturn() {
    program_.Launcher()->GameWindowHandOff(core::PortalPlayUrl.wide);
    handOff_ = {launcher_, backdrop_, game_};
    test_support::DialogWatcher watcher(IDOK);
    program_.Game()->LeaveGame(nullptr);
  }

  test_support::ProgramWindows program_;
  EventCounts launcher_, backdrop_, game_;
  std::tuple<EventCounts, EventCounts, EventCounts> handOff_;
};

}  // namespace

TEST_F(ShowHide, AHandOffAndAReturnRaiseEachEventOnce) {
  ASSERT_TRUE(::IsWindowVisible(program_.Launcher()->Handle()));
  HandOffAndReturn();
  const auto& [launcherAtHandOff, backdropAtHandOff, gameAtHandOff] = handOff_;
  EXPECT_EQ(launcherAtHandOff, (EventCounts{0, 1}));
  EXPECT_EQ(backdropAtHandOff, (EventCounts{0, 1}));
  EXPECT_EQ(gameAtHandOff, (EventCounts{1, 0}));
  EXPECT_EQ(launcher_, (EventCounts{1, 1}));
  EXPECT_EQ(backdrop_, (EventCounts{1, 1}));
  EXPECT_EQ(game_, (EventCounts{1, 1}));
  EXPECT_TRUE(::IsWindowVisible(program_.Launcher()->Handle()));
  EXPECT_TRUE(::IsWindowVisible(program_.Backdrop()->Handle()));
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
}

TEST_F(ShowHide, ShowingAShownFormOrHidingAHiddenOneDoesNothing) {
  program_.Launcher()->Show();
  program_.Backdrop()->Show();
  EXPECT_EQ(launcher_, (EventCounts{0, 0}));
  EXPECT_EQ(backdrop_, (EventCounts{0, 0}));
  program_.Launcher()->Hide();
  program_.Launcher()->Hide();
  program_.Backdrop()->Hide();
  EXPECT_EQ(launcher_, (EventCounts{0, 1}));
  EXPECT_EQ(backdrop_, (EventCounts{0, 1}));
  EXPECT_FALSE(program_.Launcher()->Visible());
  EXPECT_FALSE(program_.Backdrop()->Visible());
}

TEST_F(ShowHide, NoHandlerComesBackIntoItsOwnWindow) {
  NestingRecorder nesting;
  ASSERT_TRUE(nesting.ok());
  program_.Launcher()->Hide();
  program_.Backdrop()->Show();
  HandOffAndReturn();
  // The boss key there and back, and a drag of the backdrop that the launcher follows.
  program_.Game()->Show();
  program_.Game()->HideToTray(nullptr);
  program_.Game()->RestoreFromTray();
  ::SetWindowPos(program_.Backdrop()->Handle(), nullptr, 30, 20, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  program_.Launcher()->Invalidate();
  PumpMessagesFor(200ms);
  program_.Game()->RemoveTrayIcon(program_.Game()->Handle());
  EXPECT_EQ(nesting.Deepest(WM_SHOWWINDOW), 1);
  EXPECT_EQ(nesting.Deepest(WM_WINDOWPOSCHANGING), 1);
}

}  // namespace sljy::win
