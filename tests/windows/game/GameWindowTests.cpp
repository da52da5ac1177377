// The game window's placement, title-bar layout and states, checked on real window rectangles.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "windows/game/GameWindow.h"
#include "core/Placement.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "core/PortalAddresses.h"
#include "windows/platform/Variant.h"
#include "support/HttpServer.h"
#include "support/ProgramWindows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::PumpMessagesFor;

namespace {

// Screen coordinates of the primary monitor's work area, which leaves out the taskbar. The
// rectangle starts zeroed, so a failed call gives an empty area rather than random numbers.
RECT WorkArea() {
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// The window's outer rectangle in screen coordinates, with right and bottom exclusive, so width is
// right minus left. A dead handle gives all zeros.
RECT ScreenRect(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return r;
}

// Compares place and size apart, so a window of the right size in the wrong place fails only on
// left or top. A failure is reported at these lines, not at the caller's.
void ExpectRect(const RECT& r, int left, int top, int width, int height) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
}

// The height a full game window takes here: Wine's taskbar window has no extent, so the work area's.
int FullHeight() {
  const RECT area = WorkArea();
  return area.bottom - area.top;
}

// Sends the message a registered hot key would post, without registering one. The high word of
// lParam carries the key and the low word the modifiers, none here, so F11 (0x7A) arrives as
// 0x007A0000. SendMessageW returns after the handler has run, and callers can check the result at
// once.
void PressHotKey(const game::GameWindow& game, UINT virtualKey) {
  ::SendMessageW(game.Handle(), WM_HOTKEY, 0, MAKELPARAM(0, virtualKey));
}

// The fixture hides the name game::GameWindow inside this namespace, which is why the window's own
// type is written with its qualifier. The test framework builds a new fixture for each test, so a
// moved window or a changed flag doesn't reach the next one.
class GameWindow : public ::testing::Test {
 protected:
  test_support::ProgramWindows program_;
  // Refers into program_ and must stay declared after it, as members are initialised in
  // declaration order.
  ui::TApplication& app_ = program_.app;
};

}  // namespace

TEST_F(GameWindow, ConstructionLeavesItHiddenCentredAndFull) {
  const RECT area = WorkArea();
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_TRUE(program_.Game()->FullMode);
  EXPECT_FALSE(program_.Game()->CloseButtonHidden);
  // Half the work area less half the window, each halved on its own.
  EXPECT_EQ(program_.Game()->NormalLeft, (area.right - area.left) / 2 - 600);
  // The order of halving shows when the screen is smaller than the window: a work area 699 high
  // gives 349 - 350 = -1, while halving the difference of -1 would give 0.
  EXPECT_EQ(program_.Game()->NormalTop, (area.bottom - area.top) / 2 - 350);
  // Literal results guard the formula above on one known screen: 1280 / 2 - 600 = 40 and 1024 / 2
  // - 350 = 162. Other screens have just the formula.
  if (area.right - area.left == 1280 && area.bottom - area.top == 1024) {  // the tests' usual screen
    EXPECT_EQ(program_.Game()->NormalLeft, 40);
    EXPECT_EQ(program_.Game()->NormalTop, 162);
  }
  // The hidden window already stands at its normal place, but with GameSize; GameNormalSize comes
  // in with the first toggle to normal size.
  ExpectRect(ScreenRect(program_.Game()->Handle()), program_.Game()->NormalLeft, program_.Game()->NormalTop,
             art::GameSize.width, art::GameSize.height);
  // The toggle shows the mode it leads to: in full mode that is NormalButton. The lit faces stay
  // hidden at the start.
  EXPECT_TRUE(program_.Game()->NormalButton.Visible());
  EXPECT_FALSE(program_.Game()->NormalButtonLit.Visible());
  EXPECT_FALSE(program_.Game()->FullButton.Visible());
  EXPECT_FALSE(program_.Game()->FullButtonLit.Visible());
  EXPECT_EQ(program_.Game()->TitleBar.Color(), 4063488u);
  EXPECT_EQ(program_.Game()->TitleBar.Height(), art::TitleBar.height);
  EXPECT_EQ(::GetParent(program_.Game()->TitleBar.Handle()), program_.Game()->Handle());
}

// Each title-bar control shows its own picture of the artwork's layout at its place; the layout moves
// the buttons' left edges only (below), and stretches the background along the bar.
TEST_F(GameWindow, TitleBarControlsShowTheirPicturesAtTheirPlaces) {
  struct Expected {
    // References, not copies: the rows read the live controls, and the background can be
    // recognised by its address below.
    const ui::TImage& image;
    const art::Picture& art;
    bool visible;
  };
  const game::GameWindow& f = *program_.Game();
  // The unlit control of a pair is visible at the start and its lit twin is not. NormalButton and
  // FullButton have no row here; the construction test checks which of them is shown.
  const Expected table[] = {
      {f.TitleBarBackground, art::TitleBarBackground, true},
      {f.Emblem, art::Emblem, true},
      {f.PaymentButtonLit, art::BarPaymentButtonLit, false},
      {f.PaymentButton, art::BarPaymentButton, true},
      {f.CommunityButtonLit, art::BarCommunityButtonLit, false},
      {f.CommunityButton, art::BarCommunityButton, true},
      {f.ServiceButtonLit, art::BarServiceButtonLit, false},
      {f.ServiceButton, art::BarServiceButton, true},
      {f.ClearCacheButtonLit, art::BarClearCacheButtonLit, false},
      {f.ClearCacheButton, art::BarClearCacheButton, true},
      {f.RefreshButtonLit, art::BarRefreshButtonLit, false},
      {f.RefreshButton, art::BarRefreshButton, true},
      {f.BossKeyButtonLit, art::BarBossKeyButtonLit, false},
      {f.BossKeyButton, art::BarBossKeyButton, true},
      {f.MinimiseButtonLit, art::BarMinimiseButtonLit, false},
      {f.MinimiseButton, art::BarMinimiseButton, true},
      {f.NormalButtonLit, art::BarNormalButtonLit, false},
      {f.FullButtonLit, art::BarFullButtonLit, false},
      {f.CloseButtonLit, art::BarCloseButtonLit, false},
      {f.CloseButton, art::BarCloseButton, true},
  };
  for (const Expected& e : table) {
    // Every row runs through the same expectations, so the picture's file name is what tells a
    // failing row from the others.
    SCOPED_TRACE(e.art.file);
    EXPECT_EQ(e.art.form, art::Form::game);
    EXPECT_EQ(e.image.Top(), e.art.place.top);
    EXPECT_EQ(e.image.Height(), e.art.place.height);
    // The background's width follows the bar, not the artwork, so only its top and height can be
    // compared with the layout.
    if (&e.image != &f.TitleBarBackground) {
      EXPECT_EQ(e.image.Width(), e.art.place.width);
    }
    EXPECT_EQ(e.image.Visible(), e.visible);
    // Stops the test before a missing picture is dereferenced. The checks after it read the loaded
    // picture's own size, which is held apart from the control's place on the bar.
    ASSERT_TRUE(e.image.Picture());
    EXPECT_EQ(e.image.Picture()->Width(), e.art.width);
    EXPECT_EQ(e.image.Picture()->Height(), e.art.height);
    EXPECT_EQ(e.image.Picture()->HasAlpha(), e.art.alpha);
  }
  EXPECT_EQ(f.Emblem.Left(), art::Emblem.place.left);
  EXPECT_EQ(f.TitleLabel.Top(), art::TitleLabel.top);
  EXPECT_EQ(f.TitleSeparator.Left(), art::TitleSeparator.left);
}

TEST_F(GameWindow, ResizeLaysOutTitleBarAndPage) {
  // A size change from outside, as a drag of the window's edge or another program would make it.
  ASSERT_TRUE(::MoveWindow(program_.Game()->Handle(), 0, 0, 1300, 800, TRUE));
  // MoveWindow delivers the size change before it returns, so the layout is finished here without
  // pumping messages. The bar can be as wide as the window because the client area takes the whole
  // 1300 by 800.
  EXPECT_EQ(program_.Game()->TitleBar.Width(), 1300);
  EXPECT_EQ(program_.Game()->TitleBarBackground.Width(), 1300);
  EXPECT_EQ(program_.Game()->Browser.Left(), 0);
  EXPECT_EQ(program_.Game()->Browser.Top(), art::TitleBar.height);
  EXPECT_EQ(program_.Game()->Browser.Width(), 1300);
  EXPECT_EQ(program_.Game()->Browser.Height(), 800 - art::TitleBar.height);
  const int w = 1300;
  // The bar's buttons right to left at 96 DPI: each picture's width in res/artwork.json and the spaces
  // between them, written out rather than computed, so that a change to either shows here.
  struct Expected {
    const ui::TImage& picture;
    int left;
  };
  // With w = 1300 the close button starts at 1269, the normal/full toggle at 1239 and the payment
  // button at 966. A lit picture shares its twin's left edge, so a hover changes the face without
  // moving it.
  const Expected table[] = {
      {program_.Game()->CloseButton, w - 31},      {program_.Game()->CloseButtonLit, w - 31},
      {program_.Game()->NormalButton, w - 61},     {program_.Game()->FullButtonLit, w - 61},
      {program_.Game()->MinimiseButton, w - 92},   {program_.Game()->BossKeyButton, w - 122},
      {program_.Game()->RefreshButton, w - 170},   {program_.Game()->ClearCacheButtonLit, w - 211},
      {program_.Game()->ServiceButton, w - 252},   {program_.Game()->CommunityButton, w - 293},
      {program_.Game()->PaymentButtonLit, w - 334}};
  for (const Expected& e : table) EXPECT_EQ(e.picture.Left(), e.left);

  program_.Game()->HideCloseButton();
  EXPECT_TRUE(program_.Game()->CloseButtonHidden);
  EXPECT_FALSE(program_.Game()->CloseButton.Visible());
  // The remaining buttons close the gap by the 31 pixels the close button took: the toggle goes
  // from w - 61 to w - 30, the payment button from w - 334 to w - 303.
  EXPECT_EQ(program_.Game()->NormalButton.Left(), w - 30);
  EXPECT_EQ(program_.Game()->PaymentButton.Left(), w - 303);
  program_.Game()->ShowCloseButton();
  EXPECT_EQ(program_.Game()->NormalButton.Left(), w - 61);
  EXPECT_FALSE(program_.Game()->CloseButton.Visible()) << "the layout only places it; a hover reset shows it";
}

TEST_F(GameWindow, FullAndNormalReturnToTheDraggedPlace) {
  const RECT area = WorkArea();
  program_.Game()->Show();
  // Construction already set FullMode, so filling the work area by hand here agrees with the flag,
  // and the toggle that follows goes to normal size.
  program_.Game()->WorkAreaPlacement();
  ExpectRect(ScreenRect(program_.Game()->Handle()), area.left, area.top, area.right - area.left,
             FullHeight());

  program_.Game()->ToggleNormalFull(nullptr);  // to normal size, at the place it had before going full
  EXPECT_FALSE(program_.Game()->FullMode);
  ExpectRect(ScreenRect(program_.Game()->Handle()), program_.Game()->NormalLeft, program_.Game()->NormalTop,
             art::GameNormalSize.width, art::GameNormalSize.height);
  EXPECT_TRUE(program_.Game()->FullButton.Visible());
  EXPECT_FALSE(program_.Game()->NormalButton.Visible());

  ::SetWindowPos(program_.Game()->Handle(), nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The move above came from outside the class, so going full must take the place from the window
  // itself. The third toggle proves it by returning to 200, 150.
  program_.Game()->ToggleNormalFull(nullptr);
  EXPECT_TRUE(program_.Game()->FullMode);
  ExpectRect(ScreenRect(program_.Game()->Handle()), area.left, area.top, area.right - area.left,
             FullHeight());
  EXPECT_TRUE(program_.Game()->NormalButton.Visible());
  EXPECT_FALSE(program_.Game()->FullButton.Visible());

  program_.Game()->ToggleNormalFull(nullptr);
  ExpectRect(ScreenRect(program_.Game()->Handle()), 200, 150, art::GameNormalSize.width,
             art::GameNormalSize.height);
}

TEST_F(GameWindow, F11FromNormalSizeGoesFullScreenAndBackToFullWithTheTitleBar) {
  const RECT area = WorkArea();
  program_.Game()->Show();
  // FullMode is true from construction, so a single toggle reaches normal size, the state this
  // test must start from.
  program_.Game()->ToggleNormalFull(nullptr);
  ASSERT_FALSE(program_.Game()->FullMode);

  PressHotKey(*program_.Game(), VK_F11);
  EXPECT_TRUE(program_.Game()->FullMode);
  // Full mode and full screen fill the same rectangle; the title bar's height of 0 is what tells
  // them apart.
  EXPECT_EQ(program_.Game()->TitleBar.Height(), 0);
  ExpectRect(ScreenRect(program_.Game()->Handle()), area.left, area.top, area.right - area.left,
             FullHeight());
  // The page takes over the bar's strip, starting at 0 with the full height. The second press
  // moves it down again by the bar's height.
  EXPECT_EQ(program_.Game()->Browser.Top(), 0);
  EXPECT_EQ(program_.Game()->Browser.Height(), FullHeight());

  PressHotKey(*program_.Game(), VK_F11);
  EXPECT_EQ(program_.Game()->TitleBar.Height(), art::TitleBar.height);
  EXPECT_EQ(program_.Game()->Browser.Top(), art::TitleBar.height);
  // Leaving full screen does not go back to the normal size the first press started from: the
  // window keeps the whole work area.
  ExpectRect(ScreenRect(program_.Game()->Handle()), area.left, area.top, area.right - area.left,
             FullHeight());
  // The toggle keeps its face until the next hover reset.
  EXPECT_TRUE(program_.Game()->FullButton.Visible());
}

TEST_F(GameWindow, OtherHotKeysChangeNothing) {
  const RECT before = ScreenRect(program_.Game()->Handle());
  // Differs from the F11 message only in the key, since the hot key id is 0 in both, so the
  // handler has to choose by the key.
  PressHotKey(*program_.Game(), VK_F9);
  const RECT after = ScreenRect(program_.Game()->Handle());
  EXPECT_TRUE(::EqualRect(&before, &after));
  EXPECT_EQ(program_.Game()->TitleBar.Height(), art::TitleBar.height);
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
}

TEST_F(GameWindow, ItsOwnSurfaceIsACaptionAndItWantsArrows) {
  program_.Game()->Show();
  const RECT r = ScreenRect(program_.Game()->Handle());
  // The point, 5 pixels inside the corner, is in screen coordinates as the message requires.
  // Sending it straight to the game window gets that window's own answer, even where a child
  // covers the point. HTCAPTION lets Windows drag the window from there.
  EXPECT_EQ(::SendMessageW(program_.Game()->Handle(), WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 5)),
            HTCAPTION);
  // The reply is a set of flags, so only the arrow bit is tested.
  EXPECT_TRUE(::SendMessageW(program_.Game()->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
}

TEST_F(GameWindow, ClosingItClosesTheLauncherAndEndsTheApplication) {
  program_.Game()->Show();
  program_.Game()->Close();
  // Checked straight after Close without pumping messages, so hiding both windows and ending the
  // application must happen within that call.
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_FALSE(::IsWindowVisible(program_.Launcher()->Handle()));
  EXPECT_TRUE(app_.Terminated());
}

// The portal's own host, which the tests' network namespace resolves to the local server.
std::wstring PortalUrl(const test_support::HttpServer& server, const std::string& target) {
  // The domain macro has to be a string literal, as it is joined with its neighbours at compile
  // time. The target is widened character by character, which suits ASCII only, and must begin
  // with a slash: port 8080 and "/enter" end in ":8080/enter".
  return L"http://www." SLJY_PORTAL_DOMAIN L":" + std::to_wstring(server.Port()) +
         std::wstring(target.begin(), target.end());
}

// Adds a local server of its own to each test, so request counts start afresh. As a member of the
// derived class it is destroyed before the program's windows.
class HandOff : public GameWindow {
 protected:
  void NavigateLauncher(const std::string& target) {
    program_.Launcher()->Browser.Navigate(PortalUrl(server_, target));
  }
  test_support::HttpServer server_;
};

TEST_F(HandOff, ThePlayPageOpensInTheGameWindowOverTheWorkArea) {
  struct Case {
    const char* target;
    const char* path;
  };
  // Two forms of the marker: in the path, and in the query. The server counts requests by path
  // without the query, hence the separate "/enter".
  for (const Case c : {Case{"/mini/play/91", "/mini/play/91"}, Case{"/enter?from=playgame_ddd", "/enter"}}) {
    SCOPED_TRACE(c.target);
    // Undoes what the previous round left: game window shown, launcher hidden, ShowMainForm false.
    // Without this the second round's checks could pass on the first one's results.
    program_.Game()->Hide();
    program_.Launcher()->Show();
    app_.ShowMainForm = true;
    const size_t before = server_.RequestsFor(c.path).size();
    NavigateLauncher(c.target);
    ASSERT_TRUE(server_.WaitForRequests(c.path, before + 1, 20s));
    // Gives a second request time to arrive, so that the exact count below means something.
    PumpMessagesFor(500ms);
    // One request only: the game window's. The launcher's own was cancelled.
    EXPECT_EQ(server_.RequestsFor(c.path).size(), before + 1);
    EXPECT_FALSE(app_.ShowMainForm);
    EXPECT_TRUE(::IsWindowVisible(program_.Game()->Handle()));
    EXPECT_FALSE(::IsWindowVisible(program_.Launcher()->Handle()));
    EXPECT_FALSE(::IsWindowVisible(program_.Backdrop()->Handle()));
    const RECT area = WorkArea();
    ExpectRect(ScreenRect(program_.Game()->Handle()), area.left, area.top, area.right - area.left,
               FullHeight());
  }
}

TEST_F(HandOff, TheMarkerOffThePortalIsAnOrdinaryNavigation) {
  // Another host with the marker, reached on the local server; the others go nowhere here.
  const std::wstring port = std::to_wstring(server_.Port());
  // The first two have a marker but another host, one in the query and one in the path. The third
  // has the portal's host behind a user name, the fourth only begins with the portal's name, and
  // the last two are a network share and a local file. None may be handed over.
  const std::wstring foreign[] = {
      server_.Url("/foreign/?playgame_ddd"),
      server_.Url("/foreign/mini/play/91"),
      L"http://user@www." SLJY_PORTAL_DOMAIN L":" + port + L"/userinfo/mini/play/91",
      L"http://www." SLJY_PORTAL_DOMAIN L".evil/mini/play/91",
      L"\\\\evil\\s\\mini/play/x.htm",
      L"file:///C:/mini/play/x.htm",
  };
  for (const std::wstring& address : foreign) {
    SCOPED_TRACE(testing::PrintToString(address));
    program_.Launcher()->Browser.Navigate(address);
    // A hand-off that wrongly happened would need messages to run; checking at once could miss it.
    PumpMessagesFor(300ms);
    EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
    EXPECT_TRUE(::IsWindowVisible(program_.Launcher()->Handle()));
    EXPECT_TRUE(app_.ShowMainForm);
  }
  EXPECT_TRUE(server_.WaitForRequests("/foreign/", 1, 20s)) << "the launcher itself loads it";
  EXPECT_TRUE(server_.WaitForRequests("/foreign/mini/play/91", 1, 20s));
}

TEST_F(HandOff, AMarkerInAnotherLetterCaseStaysInTheLauncher) {
  // The marker is matched by exact case, so "/Mini/Play/" is an ordinary page. The request alone
  // wouldn't show which window loaded it, so visibility is checked too.
  NavigateLauncher("/Mini/Play/91");
  ASSERT_TRUE(server_.WaitForRequests("/Mini/Play/91", 1, 20s));
  PumpMessagesFor(300ms);
  EXPECT_FALSE(::IsWindowVisible(program_.Game()->Handle()));
  EXPECT_TRUE(::IsWindowVisible(program_.Launcher()->Handle()));
  EXPECT_TRUE(app_.ShowMainForm);
}

TEST_F(HandOff, WhileShownItRepeatsWithTheCurrentPlaceAsNormal) {
  program_.Game()->Show();
  program_.Game()->ToggleNormalFull(nullptr);  // normal size
  ::SetWindowPos(program_.Game()->Handle(), nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  NavigateLauncher("/mini/play/92");
  ASSERT_TRUE(server_.WaitForRequests("/mini/play/92", 1, 20s));
  // The hand-off reads the place from the shown window before filling the work area, so 120, 90
  // becomes the place to return to.
  EXPECT_EQ(program_.Game()->NormalLeft, 120);
  EXPECT_EQ(program_.Game()->NormalTop, 90);
  // The window fills the work area while the flag still says normal size: placement and FullMode
  // are separate states.
  EXPECT_FALSE(program_.Game()->FullMode) << "the hand-off leaves FullMode as it finds it";
  const RECT area = WorkArea();
  ExpectRect(ScreenRect(program_.Game()->Handle()), area.left, area.top, area.right - area.left,
             FullHeight());
}

TEST(HandOffWithoutGameWindow, TheNavigationGoesOnInTheLauncher) {
  test_support::HttpServer server;
  // False builds the program without a game window, which the shared fixture cannot do. The server
  // is declared first so that it outlives the windows using it.
  test_support::ProgramWindows program(false);
  ASSERT_EQ(program.Game(), nullptr);
  program.Launcher()->Browser.Navigate(PortalUrl(server, "/mini/play/91"));
  EXPECT_TRUE(server.WaitForRequests("/mini/play/91", 1, 20s));
  EXPECT_TRUE(program.app.ShowMainForm);
}

namespace {

// Calls the handler directly and returns its verdict. The flag starts false, so true means the
// handler itself refused the address. disp decides whether the address is judged as the page's own
// or as a frame's.
bool CancelledInGameWindow(game::GameWindow& game, IDispatch* disp, const wchar_t* address) {
  // What the control passes for a navigation's address, and for what it leaves out.
  const auto url = platform::Variant::Text(address);
  const platform::Variant none;
  bool cancel = false;
  game.Browser.OnBeforeNavigate2(nullptr, disp, url.get(), none.get(), none.get(), none.get(), none.get(),
                                 cancel);
  return cancel;
}

}  // namespace

// Wine has no HTML engine here, so no page of the game window navigates by itself: the control's
// handler is called as the control calls it, with the control's own object for the page itself.
TEST_F(GameWindow, ThePageItselfGoesOnlyToWebPagesAndTheBlankPage) {
  const auto own = program_.Game()->Browser.Application();
  ASSERT_TRUE(own);
  // If this object were taken for a frame, the three allowed addresses would pass without the
  // page's rule being tried.
  ASSERT_TRUE(program_.Game()->Browser.IsTopLevel(own.get()));
  struct Case {
    const wchar_t* address;
    bool cancelled;
  };
  // The scheme decides, not the host: http and https pass even for another site. Of the about
  // addresses only the blank page passes, so neither script after "about:" nor "about:Blank#x"
  // gets through on its prefix.
  const Case cases[] = {
      {L"http://www.brindle.example/game/enter", false},
      {L"https://pay.other.example/checkout", false},
      {L"about:blank", false},
      {L"javascript:alert(1)", true},
      {L"vbscript:msgbox(1)", true},
      {L"file:///C:/users/Public/x.html", true},
      {L"\\\\host\\share\\x.html", true},
      {L"about:<script>alert(1)</script>", true},
      {L"about:Blank#x", true},
      {L"mk:@MSITStore:\\\\host\\share\\x.chm::/x.htm", true},
      {L"res://ieframe.dll/navcancl.htm", true},
      {L"ftp://www.brindle.example/", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CancelledInGameWindow(*program_.Game(), own.get(), c.address), c.cancelled) << c.address;

  // A frame's navigation is another browser object's: the page and the browser's zones judge it.
  const auto frame = program_.Launcher()->Browser.Application();
  ASSERT_TRUE(frame);
  EXPECT_FALSE(program_.Game()->Browser.IsTopLevel(frame.get()));
  EXPECT_FALSE(CancelledInGameWindow(*program_.Game(), frame.get(), L"javascript:alert(1)"));
}

// Complements the direct calls above: here the browser control raises the event itself, and the
// request reaching the server shows that the navigation was not cancelled.
TEST_F(GameWindow, TheRealControlLoadsWebPagesThroughTheGuard) {
  test_support::HttpServer server;
  program_.Game()->Browser.Navigate(PortalUrl(server, "/game/allowed"));
  EXPECT_TRUE(server.WaitForRequests("/game/allowed", 1, 20s));
}

}  // namespace sljy::win
