/*
 * Exercises the TWebBrowser wrapper around a live browser control, judging it by what leaves it:
 * the calls its handlers get, the COM objects reached through Application(), and the requests a
 * local HTTP server receives. A typical test places a control in a hidden parent window, sets a
 * handler, navigates and waits for the path to arrive at the server. Where an event or a question
 * from the control is needed on demand, the test fetches the advised sink or the client site and
 * calls it directly with arguments built by hand. The later tests are about lifetime: the control
 * outliving the wrapper, destruction during a navigation or from inside a handler, and window and
 * GUI object counts compared before and after.
 */
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "windows/browser/WebBrowser.h"
#include "windows/platform/Variant.h"
#include "support/BrowserEvents.h"
#include "support/HttpServer.h"
#include "support/Windows.h"
#include "windows/ui/Application.h"

namespace sljy::win {

using namespace std::chrono_literals;
using browser::TWebBrowser;
using platform::ComPtr;
using test_support::DialogWatcher;
using test_support::HttpResponse;
using test_support::HttpServer;
using test_support::PumpMessagesFor;

namespace {

// Hidden: without a window manager, Wine waits two seconds for a shown window to unmap when it goes.
class ParentWindow {
 public:
  // The result of RegisterClassW is ignored on purpose of reuse: the class stays registered with
  // the process, so a second ParentWindow fails to register it again and simply creates its window
  // from the existing class. WS_VISIBLE is left out, which keeps the window hidden.
  ParentWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BrowserTestParent";
    ::RegisterClassW(&windowClass);
    handle_ = ::CreateWindowExW(0, L"BrowserTestParent", L"parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                                0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  }
  // The handle has one owner; a copy would destroy the same window a second time from its own
  // destructor.
  ParentWindow(const ParentWindow&) = delete;
  ParentWindow& operator=(const ParentWindow&) = delete;
  ~ParentWindow() { Destroy(); }
  HWND get() const noexcept { return handle_; }
  // A test may call this early to take the parent away under a control. The destructor then calls
  // it again, and the IsWindow check makes that second call do nothing. The handle is not cleared,
  // so get() afterwards still returns the old value, which no longer names this window.
  void Destroy() {
    if (::IsWindow(handle_)) ::DestroyWindow(handle_);
  }

 private:
  HWND handle_ = nullptr;
};

// Reads the length from the BSTR itself, so embedded nulls survive. A null BSTR or a variant of
// another type gives an empty string, and that includes one still wrapped as VT_BYREF |
// VT_VARIANT: a handler that received the wrapper would fail the address comparisons.
std::wstring Text(const VARIANT& value) {
  return V_VT(&value) == VT_BSTR && V_BSTR(&value)
             ? std::wstring(V_BSTR(&value), ::SysStringLen(V_BSTR(&value)))
             : std::wstring();
}

// COM promises a stable pointer only for IUnknown; two other interface pointers may differ and
// still belong to one object. Both sides are therefore asked for IUnknown before comparing. Two
// nulls do not count as the same object, so a missing object cannot pass a check.
bool SameObject(IUnknown* a, IUnknown* b) {
  ComPtr<IUnknown> first;
  ComPtr<IUnknown> second;
  if (a) a->QueryInterface(IID_IUnknown, first.put_void());
  if (b) b->QueryInterface(IID_IUnknown, second.put_void());
  return first && first.get() == second.get();
}

// The class of every window of this process: top-level, child and message-only. Sorted, so that two
// walks compare equal when nothing came or went, and a failure names what did.
std::vector<std::string> ProcessWindowClasses() {
  std::vector<std::string> classes;
  auto add = [&classes](HWND hwnd) {
    wchar_t name[256] = {};
    const int length = ::GetClassNameW(hwnd, name, 256);
    // A failed call returns 0 and adds an empty name, so the window still counts. Each wide
    // character is narrowed to one char, which is enough for class names in ASCII.
    classes.emplace_back(name, name + (length > 0 ? length : 0));
  };
  // The enumeration functions take plain function pointers, and a lambda with captures does not
  // convert to one. The address of `add` travels through the LPARAM inside this struct instead.
  struct Walk {
    decltype(add)* add;
  } walk{&add};
  // Captures nothing, so it converts to the callback pointer. The outer callback cannot capture it
  // either and builds its own with decltype(child){}, which relies on C++20 making such lambdas
  // default-constructible.
  auto child = [](HWND hwnd, LPARAM data) -> BOOL {
    (*reinterpret_cast<Walk*>(data)->add)(hwnd);
    return TRUE;
  };
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        DWORD process = 0;
        ::GetWindowThreadProcessId(hwnd, &process);
        // Returning TRUE skips another process's window and goes on; FALSE would end the whole
        // walk at the first foreign window.
        if (process != ::GetCurrentProcessId()) return TRUE;
        (*reinterpret_cast<Walk*>(data)->add)(hwnd);
        ::EnumChildWindows(hwnd, decltype(child){}, data);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  // EnumWindows does not report message-only windows, so they are walked separately. Each call
  // passes the window found last and gets the one after it, until null ends the loop.
  for (HWND hwnd = nullptr; (hwnd = ::FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr));) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    if (process == ::GetCurrentProcessId()) add(hwnd);
  }
  std::sort(classes.begin(), classes.end());
  return classes;
}

// Every window but urlmon's: it keeps one hidden window per thread, shared by all the thread's downloads,
// for as long as any is open. Wine, which has no HTML engine here, now and then leaves a download cut
// short by its control's end open for good. Being one per thread, it cannot grow with the controls.
std::vector<std::string> WindowClassesButUrlmons() {
  std::vector<std::string> classes = ProcessWindowClasses();
  std::erase(classes, "URL Moniker Notification Window");
  return classes;
}

using test_support::AdvisedSink;
using test_support::ConnectionCount;
using test_support::RunningUnderWine;

// BeforeNavigate2's arguments as the control passes them: last first, the variants by reference.
struct BeforeNavigate2Arguments {
  // DISPPARAMS holds positional arguments in reverse, so the event's first parameter, the control,
  // sits in slot 6 and its last, Cancel, in slot 0. The slots point into this object's own
  // `values` and `cancel`: a copy would still point at the original, so use the object where it
  // was built.
  explicit BeforeNavigate2Arguments(IDispatch* control, const wchar_t* url) {
    values[0] = platform::Variant::Text(url);
    // The arguments only point: the values own what they hold, and the control is the caller's.
    V_VT(&arguments[6]) = VT_DISPATCH;
    V_DISPATCH(&arguments[6]) = control;
    for (int i = 0; i < 5; ++i) {
      // With i = 0 the URL goes to slot 5, and with i = 4 the headers go to slot 1, which leaves
      // slot 0 for the cancel flag.
      V_VT(&arguments[5 - i]) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&arguments[5 - i]) = values[i].ptr();
    }
    V_VT(&arguments[0]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&arguments[0]) = &cancel;
  }
  // The result points at `arguments`, so this object must outlive the Invoke call that uses it.
  // All seven arguments are positional; none is named.
  DISPPARAMS Params() { return DISPPARAMS{arguments, nullptr, 7, 0}; }

  platform::Variant values[5];  // URL, Flags, TargetFrameName, PostData, Headers
  VARIANT arguments[7];
  VARIANT_BOOL cancel = VARIANT_FALSE;
};

// Gives each test its own application, server and parent window. Browsers are locals of the test
// body, so they go before the fixture's members, and those go in reverse order: parent window,
// server, application. Keep app_ first, so that it outlives the other two.
class WebBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.Initialize();
    ASSERT_TRUE(::IsWindow(parent_.get()));
  }

  ui::TApplication app_;
  HttpServer server_;
  ParentWindow parent_;
};

}  // namespace

TEST_F(WebBrowserTest, NavigateReportsTheAddressAndTheRequestReachesTheServer) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  struct Seen {
    ui::TObject* sender = nullptr;
    ComPtr<IDispatch> disp;
    std::wstring url;
    VARTYPE urlType = VT_EMPTY;
    VARTYPE flagsType = VT_EMPTY;
    VARTYPE targetFrameType = VT_EMPTY;
    VARTYPE headersType = VT_EMPTY;
    bool cancel = true;
  };
  std::vector<Seen> seen;
  browser.OnBeforeNavigate2 = [&](ui::TObject* sender, IDispatch* disp, const VARIANT& url,
                                  const VARIANT& flags, const VARIANT& targetFrame, const VARIANT&,
                                  const VARIANT& headers, bool& cancel) {
    // Only records, and leaves the judging to the code after the navigation. The control is held
    // by a reference and the URL copied as text, so neither depends on the arguments after the
    // handler returns. The flag is stored as it arrives, and leaving it alone lets the navigation
    // proceed.
    seen.push_back(Seen{sender, ComPtr<IDispatch>::Copy(disp), Text(url), V_VT(&url), V_VT(&flags),
                        V_VT(&targetFrame), V_VT(&headers), cancel});
  };
  const std::wstring address = server_.Url("/start?first=1");

  const auto started = std::chrono::steady_clock::now();
  browser.Navigate(address);
  ASSERT_TRUE(server_.WaitForRequests("/start", 1, 10s));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // The time is written to the test report and not checked, so a slow machine cannot fail the
  // test.
  RecordProperty("NavigationToServerMicroseconds",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));

  // Asserted rather than expected, because the lines below index the first element.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].sender, &browser);
  EXPECT_TRUE(SameObject(seen[0].disp.get(), browser.Application().get()));
  EXPECT_EQ(seen[0].urlType, VT_BSTR);
  EXPECT_EQ(seen[0].url, address);
  EXPECT_FALSE(seen[0].cancel);
  // Taken out of their by-reference wrappers.
  EXPECT_FALSE(seen[0].flagsType & VT_BYREF);
  EXPECT_FALSE(seen[0].targetFrameType & VT_BYREF);
  EXPECT_FALSE(seen[0].headersType & VT_BYREF);

  const auto requests = server_.RequestsFor("/start");
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/start?first=1");
}

// An empty list of blocked requests alone could also mean that nothing was ever tried. The
// recorded addresses show that the handler was asked about both, and the allowed request shows
// that the same control still navigates after a cancelled one.
TEST_F(WebBrowserTest, ACancelledAddressNeverReachesTheServerAndAnAllowedOneDoes) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  std::vector<std::wstring> asked;
  browser.OnBeforeNavigate2 = [&](ui::TObject*, IDispatch*, const VARIANT& url, const VARIANT&,
                                  const VARIANT&, const VARIANT&, const VARIANT&, bool& cancel) {
    asked.push_back(Text(url));
    // Writes the flag both ways: true for the blocked address, and false for the allowed one,
    // where find returns npos.
    cancel = Text(url).find(L"/blocked") != std::wstring::npos;
  };
  browser.Navigate(server_.Url("/blocked"));
  // Far longer than an allowed navigation takes to reach the server.
  PumpMessagesFor(1500ms);
  browser.Navigate(server_.Url("/allowed"));
  ASSERT_TRUE(server_.WaitForRequests("/allowed", 1, 10s));
  EXPECT_TRUE(server_.RequestsFor("/blocked").empty());
  EXPECT_EQ(asked, (std::vector<std::wstring>{server_.Url("/blocked"), server_.Url("/allowed")}));
}

TEST_F(WebBrowserTest, RefreshRequestsThePageAgain) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  browser.Navigate(server_.Url("/page"));
  ASSERT_TRUE(server_.WaitForRequests("/page", 1, 10s));
  // Gives the control time to take in the first answer, so that the refresh starts from a loaded
  // page and not from a navigation still under way.
  PumpMessagesFor(200ms);
  browser.Refresh();
  EXPECT_TRUE(server_.WaitForRequests("/page", 2, 10s));
  // Counts requests for any path: the page and its refresh make two, so a stray extra request
  // would show here.
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(WebBrowserTest, RefreshBeforeAnyPageDoesNothing) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  int asked = 0;
  browser.OnBeforeNavigate2 = [&](ui::TObject*, IDispatch*, const VARIANT&, const VARIANT&, const VARIANT&,
                                  const VARIANT&, const VARIANT&, bool&) { ++asked; };
  browser.Refresh();
  PumpMessagesFor(300ms);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(WebBrowserTest, FullScreenIsSetOnTheControl) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  const auto control = browser.Application().query<IWebBrowser2>();
  ASSERT_TRUE(control);
  // The third value repeats the first, so the setting is seen to go on, off and on again.
  for (const bool value : {true, false, true}) {
    browser.SetFullScreen(value);
    // Starts as the opposite of the expected answer, so a getter that returned S_OK without
    // writing anything would fail the check.
    VARIANT_BOOL fullScreen = value ? VARIANT_FALSE : VARIANT_TRUE;
    ASSERT_EQ(control->get_FullScreen(&fullScreen), S_OK);
    EXPECT_EQ(fullScreen != VARIANT_FALSE, value);
  }
}

TEST_F(WebBrowserTest, HandleIsAChildOfTheParentAtTheGivenBounds) {
  TWebBrowser browser(parent_.get(), 10, 20, 300, 200);
  const HWND handle = browser.Handle();
  ASSERT_TRUE(::IsWindow(handle));
  EXPECT_EQ(::GetParent(handle), parent_.get());
  EXPECT_TRUE(::GetWindowLongW(handle, GWL_STYLE) & WS_CHILD);

  struct Bounds {
    int left, top, width, height;
  };
  // The first bounds are the constructor's own; the others cover a move to the origin, a single
  // pixel, a position partly outside the parent and an empty size. Each must come back unchanged,
  // without being clamped.
  for (const Bounds b : {Bounds{10, 20, 300, 200}, Bounds{0, 0, 800, 600}, Bounds{50, 60, 1, 1},
                         Bounds{-30, -40, 200, 100}, Bounds{5, 7, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << b.left << "," << b.top << " " << b.width << "x" << b.height);
    // Skips SetBounds for 10,20 only, so that the first round checks what the constructor did by
    // itself.
    if (b.left != 10 || b.top != 20) browser.SetBounds(b.left, b.top, b.width, b.height);
    EXPECT_EQ(browser.Left(), b.left);
    EXPECT_EQ(browser.Top(), b.top);
    EXPECT_EQ(browser.Width(), b.width);
    EXPECT_EQ(browser.Height(), b.height);
    RECT rect;
    // GetWindowRect answers in screen coordinates while the bounds are relative to the parent's
    // client area. Both corners are mapped before comparing; otherwise the parent's own position
    // and frame would be counted in.
    ASSERT_TRUE(::GetWindowRect(handle, &rect));
    ::MapWindowPoints(nullptr, parent_.get(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, b.left);
    EXPECT_EQ(rect.top, b.top);
    EXPECT_EQ(rect.right - rect.left, b.width);
    EXPECT_EQ(rect.bottom - rect.top, b.height);
  }
}

TEST_F(WebBrowserTest, IdleControlIsNotBusyAndAnswersItsObjects) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  EXPECT_FALSE(browser.Busy());
  const auto application = browser.Application();
  ASSERT_TRUE(application);
  EXPECT_TRUE(application.query<IOleInPlaceActiveObject>());
  EXPECT_TRUE(application.query<IWebBrowser2>());
  // The window the in-place object reports is the control's own.
  HWND window = nullptr;
  ASSERT_EQ(application.query<IOleInPlaceObject>()->GetWindow(&window), S_OK);
  EXPECT_EQ(window, browser.Handle());
  // Without an HTML engine there is no document; with one it must at least be a dispatch object.
  const auto document = browser.Document();
  if (document) {
    EXPECT_TRUE(document.query<IDispatch>());
  }
}

// The page's engine asks the control's site for a UI handler; Wine's engine is missing here, so
// the test asks the site as the engine would.
TEST_F(WebBrowserTest, TheSiteAsksPagesToScaleWithTheScreen) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  const auto object = browser.Application().query<IOleObject>();
  ASSERT_TRUE(object);
  ComPtr<IOleClientSite> site;
  ASSERT_EQ(object->GetClientSite(site.put()), S_OK);
  const auto handler = site.query<IDocHostUIHandler>();
  ASSERT_TRUE(handler);
  EXPECT_TRUE(SameObject(handler.get(), site.get()));
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof info;
  ASSERT_EQ(handler->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_DPI_AWARE));
  EXPECT_EQ(handler->GetHostInfo(nullptr), E_POINTER);
  // Everything else is left to the control.
  EXPECT_EQ(handler->ShowContextMenu(0, nullptr, nullptr, nullptr), E_NOTIMPL);
  // A deliberately invalid, non-null pointer that is never followed. It shows that the handler
  // clears the output even though it refuses the call, as COM requires, so a caller cannot mistake
  // leftover data for an object.
  IDispatch* external = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(handler->GetExternal(&external), E_NOTIMPL);
  EXPECT_EQ(external, nullptr);
}

// The control finds the site's parts and the event sink by asking; each is one object whatever face
// it was asked through, and a face asked for is the part that does that job.
TEST_F(WebBrowserTest, TheSiteAndTheEventSinkAnswerWhatTheControlAsksFor) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  const auto control = browser.Application();
  ComPtr<IOleClientSite> site;
  ASSERT_EQ(control.query<IOleObject>()->GetClientSite(site.put()), S_OK);
  const auto sink = AdvisedSink(control.get());
  ASSERT_TRUE(sink);

  // Holds bare pointers: `site` and `sink` above keep the objects alive for as long as the table
  // is used.
  struct Case {
    IUnknown* object;
    const IID& iid;
    bool answered;
  };
  const Case cases[] = {
      {site.get(), IID_IUnknown, true},
      {site.get(), IID_IOleClientSite, true},
      {site.get(), IID_IOleWindow, true},
      {site.get(), IID_IOleInPlaceSite, true},
      {site.get(), IID_IOleInPlaceUIWindow, true},
      {site.get(), IID_IOleInPlaceFrame, true},
      {site.get(), IID_IDocHostUIHandler, true},
      {site.get(), IID_IDispatch, false},
      {site.get(), IID_IOleContainer, false},
      {site.get(), IID_IOleInPlaceSiteEx, false},
      {sink.get(), IID_IUnknown, true},
      {sink.get(), IID_IDispatch, true},
      {sink.get(), DIID_DWebBrowserEvents2, true},
      {sink.get(), IID_IDocHostUIHandler, false},
      {sink.get(), IID_IOleClientSite, false},
  };
  for (const Case& c : cases) {
    // The trace gives the row's position counted from 0: "case 7" is the site asked for IDispatch,
    // the first row that must be refused.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    ComPtr<IUnknown> face;
    EXPECT_EQ(c.object->QueryInterface(c.iid, face.put_void()), c.answered ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(static_cast<bool>(face), c.answered);
    if (face) {
      EXPECT_TRUE(SameObject(face.get(), c.object));
    }
  }
  EXPECT_EQ(site->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(sink->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  // IOleWindow is the in-place site's, IOleInPlaceUIWindow the frame's, which has no tool space.
  ComPtr<IOleWindow> window;
  // The in-place site and the frame both derive from IOleWindow, so one object serving both has
  // two candidates for this request. The checks below fix which one answers: its window is the
  // parent, and it leads on to the in-place site.
  ASSERT_EQ(site->QueryInterface(IID_IOleWindow, window.put_void()), S_OK);
  HWND parent = nullptr;
  EXPECT_EQ(window->GetWindow(&parent), S_OK);
  EXPECT_EQ(parent, parent_.get());
  EXPECT_EQ(window.query<IOleInPlaceSite>()->CanInPlaceActivate(), S_OK);
  ComPtr<IOleInPlaceUIWindow> frame;
  ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceUIWindow, frame.put_void()), S_OK);
  RECT border{};
  EXPECT_EQ(frame->GetBorder(&border), INPLACE_E_NOTOOLSPACE);
}

TEST_F(WebBrowserTest, TheControlTakesNoFocus) {
  ::SetFocus(parent_.get());
  // A precondition: if the parent could not take the focus, the final comparison would say nothing
  // about the control.
  ASSERT_EQ(::GetFocus(), parent_.get());
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  browser.Navigate(server_.Url("/page"));
  ASSERT_TRUE(server_.WaitForRequests("/page", 1, 10s));
  PumpMessagesFor(200ms);
  EXPECT_EQ(::GetFocus(), parent_.get());
}

TEST_F(WebBrowserTest, AnErrorInANavigationHandlerIsShownAndTheNavigationGoesOn) {
  struct Case {
    std::function<void()> fail;
    std::wstring shown;
  };
  // The class library's exception is shown with its own message. The standard exception still
  // brings up a dialog with an error icon, but with an empty text.
  const Case cases[] = {
      {[] { throw ui::Exception(L"導航失敗"); }, L"導航失敗"},
      {[] { throw std::runtime_error("not the class library's"); }, L""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    // Each round has its own path, /failing0 and then /failing1, so the first round's request
    // cannot satisfy the second round's wait. The index moves on only after the trace has used it.
    const std::string path = "/failing" + std::to_string(index++);
    // Set up before the navigation, since the dialog appears while the handler's error is being
    // dealt with and has to be answered with OK for the test to go on.
    DialogWatcher watcher(IDOK);
    TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
    browser.OnBeforeNavigate2 = [&](ui::TObject*, IDispatch*, const VARIANT&, const VARIANT&, const VARIANT&,
                                    const VARIANT&, const VARIANT&, bool&) { c.fail(); };
    browser.Navigate(server_.Url(path));
    EXPECT_TRUE(server_.WaitForRequests(path, 1, 10s));
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, app_.Title);
    EXPECT_EQ(seen[0].text, c.shown);
    EXPECT_TRUE(seen[0].errorIcon);
  }
}

// Uses TEST and not the fixture, because the fixture would construct an application. The first
// assertion also requires that earlier tests left none behind.
TEST(WebBrowser, WithoutAnApplicationAHandlerErrorIsSwallowed) {
  ASSERT_EQ(ui::Application, nullptr);
  // No application's setup runs here, so the test starts OLE for its thread itself. The inner
  // block makes sure the control is gone before OleUninitialize.
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  {
    HttpServer server;
    ParentWindow parent;
    DialogWatcher watcher(IDOK);
    TWebBrowser browser(parent.get(), 0, 0, 400, 300);
    browser.OnBeforeNavigate2 = [](ui::TObject*, IDispatch*, const VARIANT&, const VARIANT&, const VARIANT&,
                                   const VARIANT&, const VARIANT&,
                                   bool&) { throw ui::Exception(L"nobody sees"); };
    browser.Navigate(server.Url("/quiet"));
    EXPECT_TRUE(server.WaitForRequests("/quiet", 1, 10s));
    PumpMessagesFor(200ms);
    EXPECT_TRUE(watcher.Seen().empty());
  }
  ::OleUninitialize();
}

TEST_F(WebBrowserTest, DocumentCompleteReachesItsHandler) {
  TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
  const auto control = browser.Application();
  const auto sink = AdvisedSink(control.get());
  ASSERT_TRUE(sink);
  std::vector<std::wstring> completed;
  browser.OnDocumentComplete = [&](ui::TObject* sender, IDispatch* disp, const VARIANT& url) {
    EXPECT_EQ(sender, &browser);
    EXPECT_TRUE(SameObject(disp, control.get()));
    completed.push_back(Text(url));
  };

  auto url = platform::Variant::Text(L"http://127.0.0.1/done");
  // In reverse order again: the URL in slot 0 and the control in slot 1. These variants borrow
  // what they point at and are never cleared, so `url` and `control` must stay alive through the
  // calls.
  VARIANT arguments[2];
  V_VT(&arguments[1]) = VT_DISPATCH;
  V_DISPATCH(&arguments[1]) = control.get();
  V_VT(&arguments[0]) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&arguments[0]) = url.ptr();
  DISPPARAMS params{arguments, nullptr, 2, 0};
  // The same array cut to one argument, which the sink must refuse before it reaches the handler.
  DISPPARAMS tooFew{arguments, nullptr, 1, 0};
  struct Call {
    DISPID id;
    DISPPARAMS* params;
    HRESULT result;
    size_t completedAfter;
  };
  // The count is a running total. The first call raises it to 1; the short call and the other
  // event, which is accepted with S_OK, must leave it there.
  for (const Call& call : {Call{DISPID_DOCUMENTCOMPLETE, &params, S_OK, 1},
                           Call{DISPID_DOCUMENTCOMPLETE, &tooFew, DISP_E_BADPARAMCOUNT, 1},
                           Call{DISPID_NAVIGATECOMPLETE2, &params, S_OK, 1}}) {
    EXPECT_EQ(sink->Invoke(call.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, call.params, nullptr,
                           nullptr, nullptr),
              call.result);
    EXPECT_EQ(completed.size(), call.completedAfter);
  }
  EXPECT_EQ(completed, std::vector<std::wstring>{L"http://127.0.0.1/done"});
}

TEST_F(WebBrowserTest, TheControlCanOutliveTheWrapperSafely) {
  // Declared outside the block so that these references keep the COM objects alive after the
  // wrapper is destroyed. The counter is out here too, because it is read after that point.
  ComPtr<IDispatch> control;
  ComPtr<IOleClientSite> site;
  ComPtr<IDispatch> sink;
  int calls = 0;
  {
    TWebBrowser browser(parent_.get(), 0, 0, 400, 300);
    browser.OnBeforeNavigate2 = [&](ui::TObject*, IDispatch*, const VARIANT&, const VARIANT&, const VARIANT&,
                                    const VARIANT&, const VARIANT&, bool&) { ++calls; };
    control = browser.Application();
    ASSERT_EQ(control.query<IOleObject>()->GetClientSite(site.put()), S_OK);
    ASSERT_TRUE(site);
    sink = AdvisedSink(control.get());
    ASSERT_TRUE(sink);
    // Fixes the starting point: the 0 found after the block then means that a connection was
    // removed, not that there never was one.
    ASSERT_EQ(ConnectionCount(control.get()), 1);
  }
  // The wrapper unadvised and took its site back.
  EXPECT_EQ(ConnectionCount(control.get()), 0);
  ComPtr<IOleClientSite> siteAfter;
  control.query<IOleObject>()->GetClientSite(siteAfter.put());
  EXPECT_FALSE(siteAfter);

  // What the control could still hold answers without reaching the gone wrapper.
  const auto inPlaceSite = site.query<IOleInPlaceSite>();
  ASSERT_TRUE(inPlaceSite);
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> document;
  RECT position{};
  RECT clip{};
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof info;
  EXPECT_EQ(inPlaceSite->GetWindowContext(frame.put(), document.put(), &position, &clip, &info),
            E_UNEXPECTED);
  EXPECT_FALSE(frame);
  const RECT moved{1, 2, 3, 4};
  EXPECT_EQ(inPlaceSite->OnPosRectChange(&moved), E_UNEXPECTED);
  // Starts as a real window, so the null below must have been written by the site and not left
  // over.
  HWND window = parent_.get();
  EXPECT_NE(inPlaceSite->GetWindow(&window), S_OK);
  EXPECT_EQ(window, nullptr);

  // Plays an event that arrives after the wrapper is gone. The sink must accept it, run no handler
  // and leave the cancel flag as it was.
  BeforeNavigate2Arguments arguments(control.get(), L"http://127.0.0.1/late");
  DISPPARAMS params = arguments.Params();
  EXPECT_EQ(sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                         nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(arguments.cancel, VARIANT_FALSE);
}

TEST_F(WebBrowserTest, DestroyingTheControlAtAnyPointDoesNotHarmWhatFollows) {
  server_.Set("/stalled", [] {
    HttpResponse r;
    r.behaviour = HttpResponse::Behaviour::Stall;
    return r;
  }());
  struct Case {
    const char* name;
    bool parentFirst;
    bool midNavigation;
  };
  int round = 0;
  size_t stalled = 0;
  for (const Case c : {Case{"idle", false, false}, Case{"mid-navigation", false, true},
                       Case{"parent first", true, false}, Case{"parent first mid-navigation", true, true}}) {
    SCOPED_TRACE(c.name);
    ++round;
    auto parent = std::make_unique<ParentWindow>();
    auto browser = std::make_unique<TWebBrowser>(parent->get(), 0, 0, 400, 300);
    if (c.midNavigation) {
      browser->Navigate(server_.Url("/stalled"));
      // The server's count runs across rounds, so the wait asks for 1 request in the first
      // interrupted round and 2 in the second. Waiting here ensures that the navigation is under
      // way when the destruction starts.
      ASSERT_TRUE(server_.WaitForRequests("/stalled", ++stalled, 10s));
    }
    // Destroying the parent also destroys its child windows, so the wrapper is then torn down
    // after its control's window has already gone.
    if (c.parentFirst) parent->Destroy();
    browser.reset();
    PumpMessagesFor(300ms);

    // The thread's OLE and the next control still work.
    TWebBrowser next(parent_.get(), 0, 0, 400, 300);
    // Numbered by round, /next1 to /next4, so an earlier round's request cannot pass for this
    // one's.
    const std::string path = "/next" + std::to_string(round);
    next.Navigate(server_.Url(path));
    EXPECT_TRUE(server_.WaitForRequests(path, 1, 10s));
  }
}

TEST_F(WebBrowserTest, CreatingAndDestroyingManyControlsLeavesNoWindowsOrGuiObjects) {
  const HANDLE process = ::GetCurrentProcess();
  {
    // Libraries and their hidden windows load with the first control.
    TWebBrowser warmUp(parent_.get(), 0, 0, 400, 300);
    warmUp.Navigate(server_.Url("/warm"));
    ASSERT_TRUE(server_.WaitForRequests("/warm", 1, 10s));
  }
  PumpMessagesFor(300ms);
  const std::vector<std::string> windowsBefore = WindowClassesButUrlmons();
  const DWORD gdiBefore = ::GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD userBefore = ::GetGuiResources(process, GR_USEROBJECTS);

  // With 20 controls, a leak of one object each adds 20 and fails the limits below, while growth
  // of up to 19 in total is tolerated. The window lists must match exactly.
  constexpr int kControls = 20;
  for (int i = 0; i < kControls; ++i) {
    TWebBrowser browser(parent_.get(), i, i, 400, 300);
    const std::string path = "/round" + std::to_string(i);
    browser.Navigate(server_.Url(path));
    ASSERT_TRUE(server_.WaitForRequests(path, 1, 10s));
  }
  PumpMessagesFor(300ms);
  const std::vector<std::string> windowsAfter = WindowClassesButUrlmons();
  const DWORD gdiAfter = ::GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD userAfter = ::GetGuiResources(process, GR_USEROBJECTS);
  RecordProperty("WindowsBefore", static_cast<int>(windowsBefore.size()));
  RecordProperty("WindowsAfter", static_cast<int>(windowsAfter.size()));
  RecordProperty("GdiObjectsBefore", static_cast<int>(gdiBefore));
  RecordProperty("GdiObjectsAfter", static_cast<int>(gdiAfter));
  RecordProperty("UserObjectsBefore", static_cast<int>(userBefore));
  RecordProperty("UserObjectsAfter", static_cast<int>(userAfter));
  EXPECT_EQ(windowsAfter, windowsBefore);
  // Less than one object per control: caches may grow a little, a leak grows with every control.
  EXPECT_LT(static_cast<int>(gdiAfter) - static_cast<int>(gdiBefore), kControls);
  EXPECT_LT(static_cast<int>(userAfter) - static_cast<int>(userBefore), kControls);
}

TEST_F(WebBrowserTest, NoParentWindowMeansNoControl) {
  // Taken before the doomed window is created, so the comparison at the end also notices a window
  // left behind by a constructor that threw.
  const std::vector<std::string> windowsBefore = ProcessWindowClasses();
  // Yields a handle that was once valid. Together with null it covers both ways of having no
  // parent: never given, and already destroyed.
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ::DestroyWindow(gone);
  for (const HWND parent : {static_cast<HWND>(nullptr), gone}) {
    EXPECT_THROW(TWebBrowser(parent, 0, 0, 100, 100), ui::Exception);
  }
  EXPECT_EQ(ProcessWindowClasses(), windowsBefore);
}

TEST_F(WebBrowserTest, ANavigationHandlerMayDestroyTheControl) {
  // With true the control is told to stop; with false it is told to go on although its wrapper has
  // just been destroyed.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    auto browser = std::make_unique<TWebBrowser>(parent_.get(), 0, 0, 400, 300);
    browser->OnBeforeNavigate2 = [&](ui::TObject*, IDispatch*, const VARIANT&, const VARIANT&, const VARIANT&,
                                     const VARIANT&, const VARIANT&, bool& Cancel) {
      Cancel = cancel;
      // Must stay the last statement: the handler is stored in the object it destroys, so its
      // captures, `cancel` among them, may not be used afterwards.
      browser.reset();
    };
    browser->Navigate(server_.Url("/gone"));
    // Already null when Navigate returns, which shows that the handler ran inside the call and
    // that Navigate itself had to survive losing its object.
    EXPECT_EQ(browser, nullptr);
    PumpMessagesFor(300ms);
  }
  // The thread's OLE and the next control still work.
  TWebBrowser next(parent_.get(), 0, 0, 400, 300);
  next.Navigate(server_.Url("/next"));
  EXPECT_TRUE(server_.WaitForRequests("/next", 1, 10s));
}

}  // namespace sljy::win
