// The launcher window with its backdrop and taskbar host, built as the program builds them and
// driven through window messages under Wine.
#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/PortalAddresses.h"
#include "core/ProductNames.h"
#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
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

// Builds the program's real windows, drives them mostly by sending mouse, key and DPI messages to
// their handles, and checks the outcome in window state, regions, HTTP requests, a recorder's file
// and dialogs. Most tests share a fixture that shows the taskbar host and pumps messages briefly
// before the body starts. A sent message returns once it is handled, so direct effects are checked
// at once, while work that may finish later is awaited by pumping. Prompts are answered by a
// DialogWatcher, which has to exist before the click that raises them.
bool Shown(HWND hwnd) { return ::IsWindowVisible(hwnd) != FALSE; }

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return r;
}

// The result is in the same coordinates as the control's Left and Top, which the tests use as
// client coordinates of the form. Halves round down: left 10 and width 75 give 47.
POINT CentreOf(const ui::TControl& control) {
  return {control.Left() + control.Width() / 2, control.Top() + control.Height() / 2};
}

// Takes a client point. The move goes first, as with a real mouse, so that any hover swap has
// happened before the press arrives. The real cursor stays where it is.
void Click(launcher::LauncherWindow* form, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  ::SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, where);
  ::SendMessageW(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, where);
  ::SendMessageW(form->Handle(), WM_LBUTTONUP, 0, where);
}

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.TaskbarHost()->Show();
    // Messages posted by the showing are handled here, so they do not run in the middle of a test.
    PumpMessagesFor(200ms);
  }
  test_support::ProgramWindows program_;
  // Bound to a member of program_, so it has to be declared after it: members are initialised in
  // the order of their declaration.
  ui::TApplication& app_ = program_.app;
};

}  // namespace

// Places and pictures as the artwork's layout gives them (their design values are pinned where the
// table is tested); which start visible is the form's own.
TEST_F(Launcher, ControlsStandWhereTheFormPutsThem) {
  struct Expected {
    const ui::TImage& image;
    const art::Picture& art;
    bool visible;
  };
  const launcher::LauncherWindow& f = *program_.Launcher();
  // Eight buttons each have a plain picture and a highlighted twin. Six of the twins start visible
  // together with their plain picture; those of quit and minimise start hidden, as does the skin.
  const Expected table[] = {
      {f.Skin, art::LauncherSkin, false},
      {f.GameSiteButtonLit, art::GameSiteButtonLit, true},
      {f.GameSiteButton, art::GameSiteButton, true},
      {f.QuitButtonLit, art::QuitButtonLit, false},
      {f.QuitButton, art::QuitButton, true},
      {f.MinimiseButtonLit, art::MinimiseButtonLit, false},
      {f.MinimiseButton, art::MinimiseButton, true},
      {f.PaymentButtonLit, art::PaymentButtonLit, true},
      {f.PaymentButton, art::PaymentButton, true},
      {f.ServiceButtonLit, art::ServiceButtonLit, true},
      {f.ServiceButton, art::ServiceButton, true},
      {f.HomeButtonLit, art::HomeButtonLit, true},
      {f.HomeButton, art::HomeButton, true},
      {f.ClearCacheButtonLit, art::ClearCacheButtonLit, true},
      {f.ClearCacheButton, art::ClearCacheButton, true},
      {f.CommunityButtonLit, art::CommunityButtonLit, true},
      {f.CommunityButton, art::CommunityButton, true},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.art.file);
    EXPECT_EQ(e.art.form, art::Form::launcher);
    EXPECT_EQ(e.image.Left(), e.art.place.left);
    EXPECT_EQ(e.image.Top(), e.art.place.top);
    EXPECT_EQ(e.image.Width(), e.art.place.width);
    EXPECT_EQ(e.image.Height(), e.art.place.height);
    EXPECT_EQ(e.image.Visible(), e.visible);
    // Fatal, because the lines below read through the picture.
    ASSERT_TRUE(e.image.Picture());
    // The size of the picture itself is compared apart from the place it is shown in, as the table
    // holds the two separately.
    EXPECT_EQ(e.image.Picture()->Width(), e.art.width);
    EXPECT_EQ(e.image.Picture()->Height(), e.art.height);
    EXPECT_EQ(e.image.Picture()->HasAlpha(), e.art.alpha);
  }
  EXPECT_EQ(f.Browser.Left(), art::LauncherPage.left);
  EXPECT_EQ(f.Browser.Top(), art::LauncherPage.top);
  EXPECT_EQ(f.Browser.Width(), art::LauncherPage.width);
  EXPECT_EQ(f.Browser.Height(), art::LauncherPage.height);
  EXPECT_EQ(::GetParent(f.Browser.Handle()), f.Handle());
}

TEST_F(Launcher, ConstructionFillsTheFieldsAndTheBackdropCoversTheLauncher) {
  EXPECT_EQ(program_.Launcher()->HomeUrl, core::PortalHomeUrl.wide);
  EXPECT_EQ(program_.Launcher()->PlayPathText, L"mini/play/");
  EXPECT_EQ(program_.Launcher()->PlayGameText, L"playgame_ddd");
  for (const wchar_t* feature : {L"FEATURE_BROWSER_EMULATION", L"FEATURE_GPU_RENDERING"})
    EXPECT_NE(launcher::LauncherWindow::GetPermissions(feature), launcher::LauncherWindow::DefaultEmulation)
        << feature;

  EXPECT_TRUE(Shown(program_.Launcher()->Handle()));
  EXPECT_TRUE(Shown(program_.Backdrop()->Handle()));
  const RECT launcher = ScreenRect(program_.Launcher()->Handle());
  // Centred on the whole primary screen, not on the work area beside the taskbar. With a launcher
  // 1200 wide, a screen 1600 wide gives (1600 - 1200) / 2 = 200.
  EXPECT_EQ(launcher.left, (::GetSystemMetrics(SM_CXSCREEN) - art::LauncherSize.width) / 2);
  EXPECT_EQ(launcher.top, (::GetSystemMetrics(SM_CYSCREEN) - art::LauncherSize.height) / 2);
  const RECT backdrop = ScreenRect(program_.Backdrop()->Handle());
  EXPECT_TRUE(::EqualRect(&launcher, &backdrop));
  EXPECT_TRUE(::GetWindowLongW(program_.Backdrop()->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

namespace {

// What the launcher and its backdrop look like at the moment the game window is made.
struct AtGameWindow {
  // The three fields start at the values that fail the test, so a hook that never meets the game
  // window cannot let it pass.
  bool seen = false;
  bool launcherWaitsForPaint = true;
  bool backdropHasItsShape = false;
};
// Global because a hook procedure gets no context pointer of its own. The test resets it before it
// sets the hook.
AtGameWindow g_atGameWindow;

// A window of this thread with the class, found while the program's windows are still being made.
HWND ThreadWindowOfClass(const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    HWND found = nullptr;
  } search{className};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        wchar_t name[32] = {};
        // A class name longer than 31 characters arrives cut short and so would not match.
        if (::GetClassNameW(window, name, 32) && std::wstring(name) == s.className) s.found = window;
        // Returning false ends the enumeration, so the first match is kept.
        return s.found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Called for each CBT event of the thread, of which only the creation of the game window counts.
// The new window's handle can already be asked for its class at that point. If the launcher or the
// backdrop does not exist yet, seen stays false and the test fails on the order of creation.
LRESULT CALLBACK WatchWindowCreation(int code, WPARAM wParam, LPARAM lParam) {
  wchar_t name[32] = {};
  const HWND launcher = ThreadWindowOfClass(core::names::kLauncherClass);
  const HWND backdrop = ThreadWindowOfClass(core::names::kBackdropClass);
  if (code == HCBT_CREATEWND && ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 32) &&
      std::wstring(name) == core::names::kGameWindowClass && launcher && backdrop) {
    RECT pending{};
    g_atGameWindow.seen = true;
    // With FALSE the call erases nothing; it only tells whether some part of the launcher still
    // waits to be painted.
    g_atGameWindow.launcherWaitsForPaint = ::GetUpdateRect(launcher, &pending, FALSE) != FALSE;
    // GetWindowRgn copies into a region that already exists, so an empty one is made first.
    // COMPLEXREGION means more than one rectangle, as a skin with holes gives; a plain rectangle
    // would be reported as SIMPLEREGION.
    const platform::UniqueRgn region(::CreateRectRgn(0, 0, 0, 0));
    g_atGameWindow.backdropHasItsShape = ::GetWindowRgn(backdrop, region.get()) == COMPLEXREGION;
  }
  // The result has to be passed back, since a nonzero value for HCBT_CREATEWND would stop the
  // window from being made.
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST(LauncherStart, TheLauncherIsPaintedBeforeTheGameWindowIsMade) {
  // The skin is on the screen while the rest of the start-up runs, not only once the loop runs.
  g_atGameWindow = {};
  // The hook has to be in place before the program's windows are made. That is why this test does
  // not use the fixture, whose program_ member already exists when a test body starts.
  const HHOOK hook = ::SetWindowsHookExW(WH_CBT, WatchWindowCreation, nullptr, ::GetCurrentThreadId());
  ASSERT_TRUE(hook);
  { test_support::ProgramWindows program; }
  ::UnhookWindowsHookEx(hook);
  ASSERT_TRUE(g_atGameWindow.seen);
  EXPECT_FALSE(g_atGameWindow.launcherWaitsForPaint);
  EXPECT_TRUE(g_atGameWindow.backdropHasItsShape);
}

TEST_F(Launcher, BackdropRegionIsTheSkinWithNineHoles) {
  program_.Launcher()->UpdateBackdrop();
  const platform::UniqueRgn region(::CreateRectRgn(0, 0, 0, 0));
  // ERROR would mean that the backdrop has no region at all, and the comparisons below would then
  // say nothing about holes.
  ASSERT_NE(::GetWindowRgn(program_.Backdrop()->Handle(), region.get()), ERROR);

  const platform::UniqueRgn expected(
      ::CreateRectRgn(0, 0, art::LauncherSize.width, art::LauncherSize.height));
  // The page and the eight plain pictures; each highlighted twin lies on its plain picture.
  std::vector<RECT> holes;
  // These places hold a width and a height, while a RECT holds a right and a bottom edge that lie
  // just outside the area, hence the additions below.
  for (const core::ScaledBounds& b :
       {art::LauncherPage, art::MinimiseButton.place, art::QuitButton.place, art::GameSiteButton.place,
        art::PaymentButton.place, art::CommunityButton.place, art::ServiceButton.place,
        art::ClearCacheButton.place, art::HomeButton.place})
    holes.push_back(RECT{b.left, b.top, b.left + b.width, b.top + b.height});
  for (const RECT& hole : holes) {
    const platform::UniqueRgn cut(::CreateRectRgnIndirect(&hole));
    ::CombineRgn(expected.get(), expected.get(), cut.get(), RGN_DIFF);
    // The first and the last pixel of each hole. The right and bottom edges are exclusive, so the
    // last pixel lies one before them.
    EXPECT_FALSE(::PtInRegion(region.get(), hole.left, hole.top));
    EXPECT_FALSE(::PtInRegion(region.get(), hole.right - 1, hole.bottom - 1));
  }
  // Compares the full shapes, so a missing, misplaced or additional hole fails even where the
  // single points pass.
  EXPECT_TRUE(::EqualRgn(region.get(), expected.get()));
  EXPECT_TRUE(::PtInRegion(region.get(), 0, 0));
  // The last pixel of a skin of 1200 by 700, the corner opposite to the one above.
  EXPECT_TRUE(::PtInRegion(region.get(), 1199, 699));
}

TEST_F(Launcher, PaintsDoNotLeakGdiOrUserObjects) {
  const HANDLE process = ::GetCurrentProcess();
  for (int i = 0; i < 20; ++i) program_.Launcher()->Refresh();  // warm up any lazily made objects
  const DWORD gdi = ::GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD user = ::GetGuiResources(process, GR_USEROBJECTS);
  const unsigned mark = test_support::GdiHandleHighWater();
  for (int i = 0; i < 500; ++i) program_.Launcher()->Refresh();
  EXPECT_EQ(::GetGuiResources(process, GR_GDIOBJECTS), gdi);
  EXPECT_EQ(::GetGuiResources(process, GR_USEROBJECTS), user);
  // One object kept per paint would raise the mark by about 500.
  EXPECT_LT(test_support::GdiHandleHighWater(), mark + 64);
}

TEST_F(Launcher, HidingEitherWindowHidesTheOtherAndShowingShowsBoth) {
  // Each step starts from the state the step before left, so each window leads once in hiding and
  // once in showing.
  program_.Launcher()->Hide();
  EXPECT_FALSE(Shown(program_.Backdrop()->Handle()));
  program_.Launcher()->Show();
  EXPECT_TRUE(Shown(program_.Backdrop()->Handle()));
  program_.Backdrop()->Hide();
  EXPECT_FALSE(Shown(program_.Launcher()->Handle()));
  program_.Backdrop()->Show();
  EXPECT_TRUE(Shown(program_.Launcher()->Handle()));
}

TEST_F(Launcher, TheBackdropIsACaptionAndTheLauncherFollowsItsMoves) {
  // HTCAPTION makes Windows treat a press as one on a title bar, which lets the backdrop be
  // dragged though the point lies on no real caption.
  for (POINT p : {POINT{5, 5}, POINT{600, 400}})
    EXPECT_EQ(::SendMessageW(program_.Backdrop()->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)),
              HTCAPTION);

  ::SetWindowPos(program_.Backdrop()->Handle(), nullptr, 40, 30, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Read without pumping messages in between: the launcher has to follow within the SetWindowPos
  // call itself, or it would trail behind during a drag.
  RECT launcher = ScreenRect(program_.Launcher()->Handle());
  EXPECT_EQ(launcher.left, 40);
  EXPECT_EQ(launcher.top, 30);

  // A change that is not a move leaves the launcher where it is.
  ::SetWindowPos(program_.Backdrop()->Handle(), nullptr, 90, 90, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  // SWP_NOMOVE makes Windows ignore the 90, 90 given above, but the backdrop is still told of a
  // change. A handler that took those coordinates without looking at the flag would move the
  // launcher.
  launcher = ScreenRect(program_.Launcher()->Handle());
  EXPECT_EQ(launcher.left, 40);
}

// Dragged across the edge of a monitor of another DPI, the launcher takes the place Windows
// suggests, reaching over the edge as the backdrop does, and the drag goes on from there. Wine has
// one DPI for every monitor: the crossing is played by sending WM_DPICHANGED as Windows sends it.
TEST_F(Launcher, ADpiChangeWhileDraggedKeepsTheSuggestedPlace) {
  ::SetWindowPos(program_.Backdrop()->Handle(), nullptr, -300, 60, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A negative left edge has to be accepted as it is; pulling the launcher back onto the screen
  // would part it from the backdrop.
  ASSERT_EQ(ScreenRect(program_.Launcher()->Handle()).left, -300);
  // At 120 DPI the launcher is too large for the tests' screen and is laid out where it fits.
  RECT suggested{-340, 60, -340 + 1500, 60 + 875};
  ::SendMessageW(program_.Launcher()->Handle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                 reinterpret_cast<LPARAM>(&suggested));
  PumpMessagesFor(100ms);
  RECT launcher = ScreenRect(program_.Launcher()->Handle());
  EXPECT_EQ(launcher.left, -340);
  EXPECT_EQ(launcher.top, 60);
  // The suggested 1500 by 875 is 1200 by 700 times 120 / 96. A value below 120 shows that a
  // smaller scale was chosen, although the suggested left and top were kept.
  EXPECT_LT(program_.Launcher()->Dpi(), 120);

  ::SetWindowPos(program_.Backdrop()->Handle(), nullptr, -250, 70, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A further move of the backdrop shows that the launcher still follows after the DPI change.
  launcher = ScreenRect(program_.Launcher()->Handle());
  EXPECT_EQ(launcher.left, -250);
  EXPECT_EQ(launcher.top, 70);
}

TEST_F(Launcher, HoverSwapsInTheHighlightAndLeavingSwapsBack) {
  const POINT centre = CentreOf(program_.Launcher()->PaymentButton);
  // Two forms of one point: the message carries client coordinates, while SetCursorPos needs
  // screen coordinates. The real cursor is moved too, so that code asking for its position would
  // agree with the message.
  POINT screen = centre;
  ::ClientToScreen(program_.Launcher()->Handle(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::SendMessageW(program_.Launcher()->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
  PumpMessagesFor(100ms);
  EXPECT_FALSE(program_.Launcher()->PaymentButton.Visible());
  EXPECT_TRUE(program_.Launcher()->PaymentButtonLit.Visible());

  ::SetCursorPos(screen.x, screen.y + 300);
  ::SendMessageW(program_.Launcher()->Handle(), WM_MOUSELEAVE, 0, 0);
  PumpMessagesFor(100ms);
  EXPECT_TRUE(program_.Launcher()->PaymentButton.Visible());
  EXPECT_FALSE(program_.Launcher()->PaymentButtonLit.Visible());
}

// Registers a recorder program as the handler for web addresses and reads back what it was given
// from opened.txt in the same folder. The file is deleted before and after each test, so an old
// record cannot pass for a new one.
class LauncherOpens : public Launcher {
 protected:
  void SetUp() override {
    Launcher::SetUp();
    ASSERT_TRUE(test_support::SetHttpHandler(recorder_));
    ::DeleteFileW(record_.c_str());
  }
  void TearDown() override { ::DeleteFileW(record_.c_str()); }

  // Polls the file while messages go on being handled. A missing file counts as empty, and after
  // 20 seconds the empty string is returned, so the caller's comparison fails instead of hanging.
  std::string WaitForOpened() {
    std::string opened;
    PumpMessagesUntil(
        [&] {
          opened = test_support::ReadFileBytes(record_).value_or("");
          return !opened.empty();
        },
        20s);
    return opened;
  }

  const std::wstring recorder_ = test_support::FromUnixPath(SLJY_OPEN_RECORDER_UNIX_PATH);
  // Has to be declared after recorder_, from which it is built. The + 1 keeps the last backslash:
  // Z:\t\rec.exe gives Z:\t\opened.txt.
  const std::wstring record_ = recorder_.substr(0, recorder_.find_last_of(L'\\') + 1) + L"opened.txt";
};

TEST_F(LauncherOpens, EachPortalButtonOpensItsPageInTheDefaultBrowser) {
  struct Case {
    ui::TImage* button;
    ui::TImage* above;  // the plain twin, hidden when the highlighted picture takes the click
    std::wstring address;
  };
  // Three cases click the plain picture and the last one the highlighted twin, so both kinds are
  // shown to carry a click handler.
  const Case cases[] = {
      {&program_.Launcher()->GameSiteButton, nullptr, core::GameSiteUrl.wide},
      {&program_.Launcher()->PaymentButton, nullptr, core::PaymentUrl.wide},
      {&program_.Launcher()->CommunityButton, nullptr, core::CommunityUrl.wide},
      {&program_.Launcher()->ServiceButtonLit, &program_.Launcher()->ServiceButton, core::ServiceUrl.wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address.begin(), c.address.end()));
    ::DeleteFileW(record_.c_str());
    if (c.above) c.above->Hide();
    c.button->Show();
    // The press is sent without the mouse move that Click sends first, so no hover swap can change
    // which picture lies under the point.
    const POINT at = CentreOf(*c.button);
    ::SendMessageW(program_.Launcher()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(program_.Launcher()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    // Copying character by character from wide to narrow keeps the address intact only as long as
    // it is plain ASCII. The recorder ends its record with a line feed.
    EXPECT_EQ(WaitForOpened(), std::string(c.address.begin(), c.address.end()) + "\n");
  }
}

TEST_F(Launcher, QuitAsksAndEndsTheApplicationOnlyOnOk) {
  {
    // The block ends this watcher before the one that answers OK is made.
    DialogWatcher watcher(IDCANCEL);
    Click(program_.Launcher(), CentreOf(program_.Launcher()->QuitButton));
    const auto seen = watcher.Seen();
    // Fatal, because the checks below read the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, L"提示");
    EXPECT_EQ(seen[0].text, L"此操作將退出游戲，是否繼續？");
    EXPECT_TRUE(seen[0].informationIcon);
    EXPECT_EQ(seen[0].buttons, (std::vector<int>{IDOK, IDCANCEL}));
  }
  EXPECT_FALSE(app_.Terminated());
  EXPECT_TRUE(Shown(program_.Launcher()->Handle()));

  DialogWatcher watcher(IDOK);
  Click(program_.Launcher(), CentreOf(program_.Launcher()->QuitButtonLit));
  EXPECT_EQ(watcher.Seen().size(), 1u);
  EXPECT_TRUE(app_.Terminated());
  EXPECT_FALSE(Shown(program_.Launcher()->Handle()));
}

TEST_F(Launcher, MinimiseTakesEveryWindowAlongWithTheTaskbarHost) {
  // The game window is shown first, so that its being hidden and shown again below is a real
  // change.
  program_.Game()->Show();
  Click(program_.Launcher(), CentreOf(program_.Launcher()->MinimiseButton));
  PumpMessagesFor(200ms);
  // Only the taskbar host is expected to be iconic; the other three windows are checked for having
  // gone from view.
  EXPECT_TRUE(::IsIconic(program_.TaskbarHost()->Handle()));
  for (HWND owned : {program_.Launcher()->Handle(), program_.Backdrop()->Handle(), program_.Game()->Handle()})
    EXPECT_FALSE(Shown(owned));

  ::ShowWindow(program_.TaskbarHost()->Handle(), SW_RESTORE);
  PumpMessagesFor(200ms);
  for (HWND owned : {program_.Launcher()->Handle(), program_.Backdrop()->Handle(), program_.Game()->Handle()})
    EXPECT_TRUE(Shown(owned));
}

TEST_F(Launcher, BackHomeNavigatesToTheHomePage) {
  std::vector<std::wstring> navigations;
  // Replaces the launcher's handler with one that notes the address and cancels, so the home page
  // is never fetched and the test needs no network.
  program_.Launcher()->Browser.OnBeforeNavigate2 = [&](ui::TObject*, IDispatch*, const VARIANT& url,
                                                       const VARIANT&, const VARIANT&, const VARIANT&,
                                                       const VARIANT&, bool& cancel) {
    // The address is read only if the variant holds a string. Any other type is noted as a
    // question mark, which fails the comparison instead of reading the wrong member of the union.
    navigations.push_back(url.vt == VT_BSTR ? url.bstrVal : L"?");
    cancel = true;
  };
  Click(program_.Launcher(), CentreOf(program_.Launcher()->HomeButton));
  // The navigation may be announced only after the click has returned, so messages are pumped
  // until it is noted or 10 seconds have passed.
  PumpMessagesUntil([&] { return !navigations.empty(); }, 10s);
  EXPECT_EQ(navigations, std::vector<std::wstring>{core::PortalHomeUrl.wide});
}

TEST_F(Launcher, ClearCacheAsksThenPurgesWithoutAWord) {
  const std::wstring url = L"http://cache.test/launcher-page.html";
  // Makes a real WinINet cache entry in three steps: reserve a local file name for the address,
  // write the file, then commit it under that address. A failed assertion in here leaves only the
  // lambda, so the caller checks the entry again.
  auto addEntry = [&] {
    wchar_t file[MAX_PATH] = {};
    ASSERT_TRUE(::CreateUrlCacheEntryW(url.c_str(), 0, L"html", file, 0));
    ASSERT_TRUE(test_support::WriteFileText(file, "<html></html>"));
    FILETIME none{};
    ASSERT_TRUE(::CommitUrlCacheEntryW(url.c_str(), file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr,
                                       nullptr));
  };
  // Asks for the entry with no buffer. An entry that exists fails with ERROR_INSUFFICIENT_BUFFER,
  // an absent one with another error, so the error code is the answer and the return value is of
  // no use.
  auto cached = [&] {
    DWORD size = 0;
    ::GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size);
    return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  };
  addEntry();
  ASSERT_TRUE(cached());
  {
    DialogWatcher watcher(IDCANCEL);
    Click(program_.Launcher(), CentreOf(program_.Launcher()->ClearCacheButton));
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].text, L"確認清除游戲快取資料嗎？");
  }
  // Cancel has to leave the entry in place; otherwise its absence further down would not prove
  // that OK purged it.
  EXPECT_TRUE(cached());

  DialogWatcher watcher(IDOK);
  Click(program_.Launcher(), CentreOf(program_.Launcher()->ClearCacheButtonLit));
  // Leaves time for a message box raised late, which the count of one below would then reveal.
  PumpMessagesFor(300ms);
  EXPECT_FALSE(cached());
  EXPECT_EQ(watcher.Seen().size(), 1u) << "no message after the purge";
}

TEST_F(Launcher, F5ReleasedOnTheTaskbarHostRefreshesTheVisiblePages) {
  test_support::HttpServer server;
  program_.Launcher()->Browser.Navigate(server.Url("/launcher"));
  program_.Game()->Browser.Navigate(server.Url("/game"));
  // Both first loads have to reach the server before any key is sent, so that the counts below
  // start from one each.
  ASSERT_TRUE(server.WaitForRequests("/launcher", 1, 20s));
  ASSERT_TRUE(server.WaitForRequests("/game", 1, 20s));

  // A press without its release does nothing.
  ::SendMessageW(program_.TaskbarHost()->Handle(), WM_KEYDOWN, VK_F5, 0x00000001);
  // That nothing happens cannot be waited for as an event, so a fixed time passes before the
  // counts are read.
  PumpMessagesFor(500ms);
  EXPECT_EQ(server.RequestsFor("/launcher").size(), 1u);
  EXPECT_EQ(server.RequestsFor("/game").size(), 1u);

  // Hidden game window: only the launcher's page.
  ::SendMessageW(program_.TaskbarHost()->Handle(), WM_KEYUP, VK_F5, 0xC0000001);
  // The lParam sent has bits 30 and 31 set and a repeat count of 1, as for a real key release. The
  // launcher's count goes from 1 to 2.
  ASSERT_TRUE(server.WaitForRequests("/launcher", 2, 20s));
  PumpMessagesFor(500ms);
  EXPECT_EQ(server.RequestsFor("/game").size(), 1u);

  program_.Game()->Show();
  ::SendMessageW(program_.TaskbarHost()->Handle(), WM_KEYUP, VK_F5, 0xC0000001);
  // Both pages again; the two browsers fetch on threads of their own, so the server cannot tell
  // the order of the calls.
  EXPECT_TRUE(server.WaitForRequests("/game", 2, 20s));
  // The first load and two refreshes make three for the launcher; the game's page missed the
  // refresh sent while its window was hidden and so has two.
  EXPECT_TRUE(server.WaitForRequests("/launcher", 3, 20s));
}

TEST_F(Launcher, TheTaskbarHostOffersMinimiseAndRestore) {
  const LONG style = ::GetWindowLongW(program_.TaskbarHost()->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so this also fails if only one of
  // them is set.
  EXPECT_FALSE(style & WS_CAPTION);
}

}  // namespace sljy::win
