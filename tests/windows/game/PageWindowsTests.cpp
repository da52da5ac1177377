// The windows the pages open: a page of the portal in a plain window of the program whose control is
// handed to the opener's, anything else to the default browser or nowhere. Wine's control shows no
// page, so each request reaches the wrapper's event sink as the control would send it.
#include <winsock2.h>
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PortalAddresses.h"
#include "PortalSettings.h"
#include "core/ProductNames.h"
#include "support/BrowserEvents.h"
#include "support/HttpServer.h"
#include "support/Processes.h"
#include "support/ProgramWindows.h"
#include "support/Windows.h"
#include "windows/platform/ComPtr.h"
#include "windows/platform/Dpi.h"
#include "windows/platform/Handles.h"
#include "windows/platform/Variant.h"

namespace sljy::win {

using namespace std::chrono_literals;
using platform::ComPtr;
using test_support::DialogWatcher;
using test_support::PumpMessagesUntil;

namespace {

// Two interface pointers of one COM object may differ, but its IUnknown pointer is the same
// whenever it is asked for. Both sides are therefore queried for IUnknown before the comparison. A
// null on either side counts as not the same, so two missing objects never pass as a match.
bool SameObject(IUnknown* a, IUnknown* b) {
  ComPtr<IUnknown> first;
  ComPtr<IUnknown> second;
  if (!a || !b) return false;
  a->QueryInterface(IID_IUnknown, first.put_void());
  b->QueryInterface(IID_IUnknown, second.put_void());
  // Checking first matters when both queries fail: two null pointers would otherwise compare
  // equal.
  return first && first.get() == second.get();
}

// Looks up the event sink connected to the control and calls its Invoke directly, so the handlers
// run before this returns. Callers list the arguments in the order the event declares them. The
// VARIANTs are copied shallowly and not cleared here, so strings and by-reference targets stay the
// caller's and must outlive the call. Without a sink the answer is E_FAIL, which a test expecting
// S_OK notices.
HRESULT Fire(browser::TWebBrowser& browser, DISPID id, std::vector<VARIANT> arguments) {
  const auto sink = test_support::AdvisedSink(browser.Application().get());
  if (!sink) return E_FAIL;
  // DISPPARAMS holds the arguments last first.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  // Borrows the storage of the reversed vector, which must stay alive and unresized until Invoke
  // returns. There are no named arguments, hence the null and the zero.
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // The result, exception and argument-error pointers may be null, because these events answer
  // through their by-reference arguments.
  return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

// What came back from one request. The result starts as a failure, so an answer that was never
// filled in can't pass for a handled event.
struct NewWindowAnswer {
  HRESULT result = E_FAIL;
  bool cancel = false;
  ComPtr<IDispatch> handedOver;
};

// A new-window request as the control sends it for a page's window.open or target.
NewWindowAnswer AskForNewWindow(browser::TWebBrowser& browser, const std::wstring& address) {
  NewWindowAnswer answer;
  // Starts null, so a request the sink declines leaves handedOver empty; the tests rely on that to
  // tell the two outcomes apart.
  IDispatch* disp = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // The two strings own their memory and the VARIANTs below merely borrow it, so both must live
  // until Fire has returned.
  const platform::UniqueBstr url(address);
  const platform::UniqueBstr context(
      L""
      "http://www." SLJY_PORTAL_DOMAIN "/game/");
  // Order of NewWindow3: the object to continue in, the cancel flag, the flags, the address of the
  // opening page, the address wanted. The first two are by reference and carry the answer back
  // into the locals disp and cancel.
  std::vector<VARIANT> arguments(5);
  V_VT(&arguments[0]) = VT_BYREF | VT_DISPATCH;
  V_DISPATCHREF(&arguments[0]) = &disp;
  V_VT(&arguments[1]) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&arguments[1]) = &cancel;
  V_VT(&arguments[2]) = VT_I4;
  V_I4(&arguments[2]) = 0x4 | 0x2;  // NWMF_USERINITED | NWMF_FIRST
  V_VT(&arguments[3]) = VT_BSTR;
  V_BSTR(&arguments[3]) = context.get();
  V_VT(&arguments[4]) = VT_BSTR;
  V_BSTR(&arguments[4]) = url.get();
  answer.result = Fire(browser, DISPID_NEWWINDOW3, std::move(arguments));
  answer.cancel = cancel != VARIANT_FALSE;
  answer.handedOver = ComPtr<IDispatch>::Attach(disp);  // the control's reference, as it would take it
  return answer;
}

// For events with a single long argument, such as the width and height a page asks for.
HRESULT FireNumber(browser::TWebBrowser& browser, DISPID id, long value) {
  std::vector<VARIANT> arguments(1);
  V_VT(&arguments[0]) = VT_I4;
  V_I4(&arguments[0]) = value;
  return Fire(browser, id, std::move(arguments));
}

// The client rectangle starts at 0,0 in its own coordinates. Mapping it as two points moves both
// corners to the screen, so its width and height stay the page's area without the frame.
RECT ClientOnScreen(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  ::MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// The buffer is zeroed first, so a failing call gives an empty string. Names beyond 63 characters
// are cut.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Gives an empty string for a window without a title, and cuts a title at 127 characters.
std::wstring TextOf(HWND window) {
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

// googletest builds a new fixture for each test, so a test starts with its own program windows and
// none of the page windows an earlier test opened.
class PageWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.TaskbarHost()->Show();
    program_.Game()->Show();
    program_.Game()->WorkAreaPlacement();
  }

  game::GameWindow& Game() { return *program_.Game(); }
  // The list that belongs to the game window. The launcher keeps a separate one, which its own
  // test reads directly.
  common::PageWindows& Pages() { return program_.Game()->OpenedPages; }

  test_support::ProgramWindows program_;
};

}  // namespace

TEST_F(PageWindowsTest, APortalPageOpensInAWindowOfTheProgramWhoseControlIsHandedToThePage) {
  const NewWindowAnswer answer = AskForNewWindow(Game().Browser, core::PaymentUrl.wide);
  // These are assertions rather than expectations because the lines below index the window list
  // and use the control.
  ASSERT_EQ(answer.result, S_OK);
  EXPECT_FALSE(answer.cancel);
  ASSERT_EQ(Pages().Windows().size(), 1u);
  const HWND window = Pages().Windows()[0];
  browser::TWebBrowser* const control = Pages().BrowserOf(window);
  ASSERT_NE(control, nullptr);
  // The page goes on in the control the program made: the session is the opener's.
  EXPECT_TRUE(SameObject(answer.handedOver.get(), control->Application().get()));
  const auto handed = answer.handedOver.query<IWebBrowser2>();
  ASSERT_TRUE(handed);
  VARIANT_BOOL registered = VARIANT_FALSE;
  // A control registered as a browser takes part in the lookup of target names, so links naming
  // this window can find it.
  EXPECT_EQ(handed->get_RegisterAsBrowser(&registered), S_OK);
  EXPECT_NE(registered, VARIANT_FALSE);

  EXPECT_EQ(ClassOf(window), core::names::kPageWindowClass);
  EXPECT_TRUE(::IsWindowVisible(window));
  // Above the game window, with the program's icon (none in a test's executable).
  EXPECT_EQ(::GetWindow(window, GW_OWNER), Game().Handle());
  EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0)),
            program_.app.SmallIcon());
  const LONG style = ::GetWindowLongW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);  // the player closes it as any window
  // Without a size of its own: the default, centred on the game window's work area.
  const RECT area = platform::MonitorWorkArea(Game().Handle());
  RECT placed{};
  ::GetWindowRect(window, &placed);
  // The default is 1000 by 700, cut to the work area. A work area of 1920 by 1040 gives 1000 by
  // 700; one of 800 by 600 gives 800 by 600.
  EXPECT_EQ(placed.right - placed.left, std::min<LONG>(1000, area.right - area.left));
  EXPECT_EQ(placed.bottom - placed.top, std::min<LONG>(700, area.bottom - area.top));
  // Centred means equal margins: 1920 - 1000 leaves 460 on both sides. An odd remainder such as
  // 921 splits into 460 and 461, hence the tolerance of one pixel.
  EXPECT_NEAR(placed.left - area.left, area.right - placed.right, 1);
  EXPECT_NEAR(placed.top - area.top, area.bottom - placed.bottom, 1);
  // The control fills it.
  RECT client{};
  ::GetClientRect(window, &client);
  // A client rectangle has its left and top at zero, so right and bottom are the width and height.
  EXPECT_EQ(control->Width(), client.right);
  EXPECT_EQ(control->Height(), client.bottom);
}

TEST_F(PageWindowsTest, EachAddressGoesWhereItBelongs) {
  const std::wstring portal = L"" SLJY_PORTAL_DOMAIN;
  // A true window means the request is not cancelled, an object is handed over and one window
  // exists. False means the opposite on all three counts.
  struct Case {
    std::wstring address;
    bool window;
  };
  // The host decides, not the text: an upper-case scheme still counts as the portal, while the
  // portal's name followed by another domain does not. An address with a user name before the host
  // is refused even though its host is a portal one.
  const Case cases[] = {
      {L"https://pay." + portal + L"/order?id=7", true},
      {L"HTTP://events." + portal + L"/", true},
      {L"about:blank", true},  // window.open() with no address, which the page then fills
      {L"", true},
      {L"javascript:alert(1)", false},
      {L"file:///C:/windows/win.ini", false},
      {L"data:text/html,<b>x</b>", false},
      {L"about:config", false},
      {L"mailto:someone@" + portal, false},
      {L"http://user@pay." + portal + L"/", false},
      {L"http://pay." + portal + L".evil.example/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address.begin(), c.address.end()));
    // Empties the list before the request, so the count below is 0 or 1 for this case alone.
    Pages().CloseAll();
    const NewWindowAnswer answer = AskForNewWindow(Game().Browser, c.address);
    // A refusal is still a handled event: it shows in the cancel flag, not in the result.
    EXPECT_EQ(answer.result, S_OK);
    EXPECT_EQ(answer.cancel, !c.window);
    EXPECT_EQ(static_cast<bool>(answer.handedOver), c.window);
    EXPECT_EQ(Pages().Windows().size(), c.window ? 1u : 0u);
  }
}

TEST_F(PageWindowsTest, ThePageSetsItsWindowsSizeAndTitleAndClosesIt) {
  ASSERT_FALSE(AskForNewWindow(Game().Browser, core::PaymentUrl.wide).cancel);
  const HWND window = Pages().Windows().at(0);
  browser::TWebBrowser& control = *Pages().BrowserOf(window);
  const RECT area = platform::MonitorWorkArea(Game().Handle());

  // window.open(…, "width=600,height=400"): the page's own area, centred.
  EXPECT_EQ(FireNumber(control, DISPID_WINDOWSETWIDTH, 600), S_OK);
  // Width and height arrive as two separate events, so the size is checked after both.
  EXPECT_EQ(FireNumber(control, DISPID_WINDOWSETHEIGHT, 400), S_OK);
  // Measures the client area because the page asks for room for its content; the window itself is
  // larger by its frame and caption.
  const RECT client = ClientOnScreen(window);
  EXPECT_EQ(client.right - client.left, 600);
  EXPECT_EQ(client.bottom - client.top, 400);
  RECT placed{};
  ::GetWindowRect(window, &placed);
  EXPECT_NEAR(placed.left - area.left, area.right - placed.right, 1);
  // More than the screen holds: the work area.
  EXPECT_EQ(FireNumber(control, DISPID_WINDOWSETWIDTH, 50000), S_OK);
  ::GetWindowRect(window, &placed);
  EXPECT_EQ(placed.right - placed.left, area.right - area.left);

  const platform::UniqueBstr title(L"付款中心");
  std::vector<VARIANT> titleArguments(1);
  V_VT(&titleArguments[0]) = VT_BSTR;
  V_BSTR(&titleArguments[0]) = title.get();
  EXPECT_EQ(Fire(control, DISPID_TITLECHANGE, titleArguments), S_OK);
  EXPECT_EQ(TextOf(window), L"付款中心");

  // window.close(): the control only asks; the window goes once the call has returned.
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANT> closing(2);
  // The first argument says whether the closing window is a child window; the second is the cancel
  // flag the handler sets to stop the control's own closing.
  V_VT(&closing[0]) = VT_BOOL;
  V_BOOL(&closing[0]) = VARIANT_FALSE;
  V_VT(&closing[1]) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&closing[1]) = &cancel;
  EXPECT_EQ(Fire(control, DISPID_WINDOWCLOSING, closing), S_OK);
  EXPECT_NE(cancel, VARIANT_FALSE);
  // The window outlives the event, so messages must be pumped before it disappears. Destroying it
  // inside the call would pull the control away from under its own event.
  EXPECT_TRUE(PumpMessagesUntil([&] { return !::IsWindow(window); }, 5s));
  EXPECT_TRUE(Pages().Windows().empty());
}

TEST_F(PageWindowsTest, ThePlayerClosesAPageWindowAsAnyWindow) {
  ASSERT_FALSE(AskForNewWindow(Game().Browser, core::PaymentUrl.wide).cancel);
  const HWND window = Pages().Windows().at(0);
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  // WM_CLOSE was posted, not sent, so nothing happens until the message loop runs.
  EXPECT_TRUE(PumpMessagesUntil([&] { return !::IsWindow(window); }, 5s));
  EXPECT_TRUE(Pages().Windows().empty());
  // The game goes on, and opens the next one.
  EXPECT_TRUE(::IsWindowVisible(Game().Handle()));
  EXPECT_FALSE(AskForNewWindow(Game().Browser, core::PaymentUrl.wide).cancel);
  // One and not two: the closed window has left the list.
  EXPECT_EQ(Pages().Windows().size(), 1u);
}

TEST_F(PageWindowsTest, APageWindowFollowsTheGameIntoTheTrayBackAndOut) {
  ASSERT_FALSE(AskForNewWindow(Game().Browser, core::PaymentUrl.wide).cancel);
  const HWND window = Pages().Windows().at(0);
  Game().HideToTray(nullptr);
  EXPECT_FALSE(::IsWindowVisible(window));
  Game().RestoreFromTray();
  EXPECT_TRUE(::IsWindowVisible(window));
  // Leaving the game ends the pages it opened.
  {
    // Leaving asks a question first; the watcher must exist before the call, which does not return
    // until the question is answered.
    DialogWatcher watcher(IDOK);
    Game().LeaveGame(nullptr);
  }
  // Destroyed, not merely hidden as in the tray.
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_TRUE(Pages().Windows().empty());
}

TEST_F(PageWindowsTest, APageWindowsOwnPagesFollowTheSameRules) {
  ASSERT_FALSE(AskForNewWindow(Game().Browser, core::PaymentUrl.wide).cancel);
  browser::TWebBrowser& control = *Pages().BrowserOf(Pages().Windows().at(0));
  // Its navigations: web pages and the blank page only.
  const auto own = control.Application();
  for (const auto& [address, cancelled] : {std::pair<const wchar_t*, bool>{L"javascript:alert(1)", true},
                                           {L"file:///C:/windows/win.ini", true},
                                           {L"https://www.example.com/", false},
                                           {L"about:blank", false}}) {
    // Calls the handler directly with the page window's own control as the sender. The cancel flag
    // is reset in each round, so one refusal can't carry over into the next.
    const auto url = platform::Variant::Text(address);
    const platform::Variant none;
    bool cancel = false;
    control.OnBeforeNavigate2(nullptr, own.get(), url.get(), none.get(), none.get(), none.get(), none.get(),
                              cancel);
    // The length identifies the failing case, since the four addresses have 19, 26, 24 and 11
    // characters.
    EXPECT_EQ(cancel, cancelled) << std::wstring(address).size();
  }
  // Its own new windows: another window of the program, and nothing for a script address.
  EXPECT_FALSE(AskForNewWindow(control, core::PaymentUrl.wide).cancel);
  EXPECT_TRUE(AskForNewWindow(control, L"javascript:alert(1)").cancel);
  // The first window and the one opened from it share the game's list; the refused script address
  // added nothing.
  EXPECT_EQ(Pages().Windows().size(), 2u);
}

TEST_F(PageWindowsTest, TheLauncherPageOpensThePortalsPagesToo) {
  launcher::LauncherWindow& launcher = *program_.Launcher();
  const NewWindowAnswer answer = AskForNewWindow(launcher.Browser, core::PaymentUrl.wide);
  EXPECT_FALSE(answer.cancel);
  ASSERT_EQ(launcher.OpenedPages.Windows().size(), 1u);
  // The owner is the launcher here, so the page window stays above the window that opened it.
  EXPECT_EQ(::GetWindow(launcher.OpenedPages.Windows()[0], GW_OWNER), launcher.Handle());
  EXPECT_TRUE(AskForNewWindow(launcher.Browser, L"javascript:alert(1)").cancel);
}

TEST_F(PageWindowsTest, AnOutsidePageGoesToTheDefaultBrowser) {
  const std::wstring recorder = test_support::FromUnixPath(SLJY_OPEN_RECORDER_UNIX_PATH);
  // The recorder's folder, up to and including the last backslash, with the name of the file it
  // writes.
  const std::wstring record = recorder.substr(0, recorder.find_last_of(L'\\') + 1) + L"opened.txt";
  ASSERT_TRUE(test_support::SetHttpHandler(recorder));
  ::DeleteFileW(record.c_str());
  // Refused addresses first: none of them may reach the recorder.
  EXPECT_TRUE(AskForNewWindow(Game().Browser, L"javascript:alert(1)").cancel);
  EXPECT_TRUE(AskForNewWindow(Game().Browser, L"file:///C:/windows/win.ini").cancel);
  const NewWindowAnswer answer = AskForNewWindow(Game().Browser, L"http://news.example.com/today");
  EXPECT_TRUE(answer.cancel);
  EXPECT_FALSE(answer.handedOver);
  EXPECT_TRUE(Pages().Windows().empty());
  std::string opened;
  // The recorder runs as another process, so its file may not exist yet; a failed read counts as
  // empty and the loop tries again. A timeout leaves the text empty, and the comparison below then
  // fails.
  PumpMessagesUntil(
      [&] {
        opened = test_support::ReadFileBytes(record).value_or("");
        return !opened.empty();
      },
      20s);
  EXPECT_EQ(opened, "http://news.example.com/today\n");
  ::DeleteFileW(record.c_str());
}

}  // namespace sljy::win
