// Keys meant for a page go through the application's loop exactly once: offered to the page's own
// accelerators, or translated and dispatched, never both. Wine's control has no HTML engine and so
// no accelerators of its own: the page's window and its in-place active object are stand-ins that
// follow the control's contract (TranslateAccelerator answers S_OK when the page consumed the key)
// and record what reaches them. Its documents are stand-ins too, and so are the frames a focus lies
// in: each frame's window serves the frame's own browser (a stand-in around a real control that is
// never placed), whose document is the frame's page.
#include <winsock2.h>
#include <windows.h>
#include <mshtml.h>
#include <shlguid.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "windows/game/GameWindow.h"
#include "windows/browser/PageKeys.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/platform/ComObject.h"
#include "support/FakeDocument.h"
#include "support/HttpServer.h"
#include "support/ProgramWindows.h"
#include "support/StandInControl.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::FakeObject;
using test_support::StandInControl;

namespace {

// The page's own key handling: records each message offered and answers as told.
class RecordingActiveObject final
    : public platform::ComObject<IDispatch, platform::ComInterface<IOleInPlaceActiveObject, IOleWindow>> {
 public:
  HRESULT answer = S_FALSE;
  std::vector<std::pair<UINT, WPARAM>> offered;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* msg) override {
    const HRESULT recorded = platform::ComGuarded([&] { offered.emplace_back(msg->message, msg->wParam); });
    return FAILED(recorded) ? recorded : answer;
  }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

 private:
  ~RecordingActiveObject() override = default;
};

// The page's window inside the control: counts the key, mouse button and command messages
// dispatched to it.
class PageWindow {
 public:
  explicit PageWindow(HWND control) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SljyTestPage";
    ::RegisterClassW(&windowClass);
    hwnd_ = ::CreateWindowExW(0, L"SljyTestPage", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, control, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~PageWindow() { ::DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  int Count(UINT message) const { return static_cast<int>(std::count(keys.begin(), keys.end(), message)); }
  std::vector<UINT> keys;  // the messages dispatched to it, WM_CHAR among them

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto* self = reinterpret_cast<PageWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
          (msg >= WM_NCXBUTTONDOWN && msg <= WM_NCXBUTTONDBLCLK) || msg == WM_APPCOMMAND)
        self->keys.push_back(msg);
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

// Holds Ctrl down for this thread's key state while it lives.
class CtrlHeld {
 public:
  explicit CtrlHeld(bool held) : held_(held) {
    if (held_) Set(0x80);
  }
  ~CtrlHeld() {
    if (held_) Set(0);
  }

 private:
  static void Set(BYTE state) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = state;
    ::SetKeyboardState(keys);
  }
  bool held_;
};

// A document whose focus is on an element with the given properties.
platform::ComPtr<FakeObject> DocumentFocusedOn(
    std::vector<std::pair<std::wstring, std::wstring>> properties) {
  auto element = FakeObject::Make({IID_IHTMLElement});
  for (auto& [name, value] : properties) element->Set(name, value);
  auto document = FakeObject::Make({IID_IHTMLDocument2}, true);
  document->Set(L"activeElement", platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(element.get())));
  return document;
}

constexpr LPARAM kPlain = 0x00000001;
constexpr LPARAM kExtended = 0x01000001;
constexpr LPARAM kAlt = 0x20000001;  // the context code: Alt held
constexpr LPARAM kAltExtended = 0x21000001;
constexpr LPARAM kReleased = 0xC1000001;  // an extended key's release

struct KeyCase {
  const char* what;
  WPARAM key;
  LPARAM lParam;
  bool ctrl = false;
  bool busy = false;
  HRESULT answer = S_FALSE;  // the page's accelerators: S_OK consumes
  bool offered;
  int dispatched;
  UINT message = WM_KEYDOWN;
};

class PageKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standIns_.ok()) << "the stand-in control is registered in the process";
    program_.TaskbarHost()->Show();
    test_support::PumpMessagesFor(100ms);
  }

  // Posts the key to the page inside the browser and lets the application's loop handle it.
  void Check(browser::TWebBrowser& browser, const KeyCase& c) {
    SCOPED_TRACE(c.what);
    StandInControl* control = standIns_.For(browser);
    ASSERT_NE(control, nullptr);
    const auto active = platform::MakeComObject<RecordingActiveObject>();
    active->answer = c.answer;
    control->application = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(active.get()));
    control->busy = c.busy;
    PageWindow page(browser.Handle());
    ASSERT_TRUE(::IsChild(browser.Handle(), page.hwnd()));
    {
      CtrlHeld ctrl(c.ctrl);
      ::PostMessageW(page.hwnd(), c.message, c.key, c.lParam);
      program_.app.ProcessMessages();
    }
    // The key press itself, and the character a translation may make of it: each a message of
    // its own, each handled once.
    const auto offers = [&](UINT message) {
      return std::count_if(active->offered.begin(), active->offered.end(),
                           [&](const auto& offer) { return offer.first == message; });
    };
    EXPECT_EQ(offers(c.message), c.offered ? 1 : 0);
    if (c.offered && !active->offered.empty()) {
      EXPECT_EQ(active->offered[0], std::make_pair(c.message, c.key));
    }
    EXPECT_LE(offers(WM_CHAR), 1);
    EXPECT_EQ(page.Count(c.message), c.dispatched);
    EXPECT_LE(page.Count(WM_CHAR), 1);
    control->application.reset();
  }

  test_support::StandInControls standIns_;
  test_support::ProgramWindows program_;
};

}  // namespace

TEST_F(PageKeys, TheGamePageGetsEachKeyExactlyOnce) {
  const KeyCase cases[] = {
      {"Tab the page consumes", VK_TAB, kPlain, false, false, S_OK, true, 0},
      {"Tab the page leaves", VK_TAB, kPlain, false, false, S_FALSE, true, 1},
      {"Enter", VK_RETURN, kPlain, false, false, S_FALSE, true, 1},
      {"a letter", 'A', kPlain, false, false, S_OK, false, 1},
      {"Ctrl+C", 'C', kPlain, true, false, S_OK, true, 0},
      {"Ctrl+V the page leaves", 'V', kPlain, true, false, S_FALSE, true, 1},
      {"Left from the arrow block", VK_LEFT, kExtended, false, false, S_OK, true, 0},
      {"Left from the keypad, Num Lock off", VK_LEFT, kPlain, false, false, S_OK, false, 1},
      {"Delete from its own block", VK_DELETE, kExtended, false, false, S_FALSE, true, 1},
      {"Tab while the page loads", VK_TAB, kPlain, false, true, S_OK, false, 1},
      {"Ctrl+C while the page loads", 'C', kPlain, true, true, S_OK, false, 1},
  };
  for (const KeyCase& c : cases) Check(program_.Game()->Browser, c);
}

TEST_F(PageKeys, BackspaceReachesTheGamePageOnlyInAField) {
  StandInControl* control = standIns_.For(program_.Game()->Browser);
  ASSERT_NE(control, nullptr);
  const struct {
    const char* what;
    platform::ComPtr<FakeObject> document;
    bool editing;
  } places[] = {
      {"a text input", DocumentFocusedOn({{L"tagName", L"INPUT"}, {L"type", L"text"}}), true},
      {"an input without a type", DocumentFocusedOn({{L"tagName", L"input"}}), true},
      {"a password input", DocumentFocusedOn({{L"tagName", L"INPUT"}, {L"type", L"Password"}}), true},
      {"a text area", DocumentFocusedOn({{L"tagName", L"TEXTAREA"}}), true},
      {"an element the page made editable",
       DocumentFocusedOn({{L"tagName", L"DIV"}, {L"isContentEditable", L"true"}}), true},
      {"a read-only text input", DocumentFocusedOn({{L"tagName", L"INPUT"}, {L"readOnly", L"true"}}), false},
      {"a check box", DocumentFocusedOn({{L"tagName", L"INPUT"}, {L"type", L"checkbox"}}), false},
      {"the page's body", DocumentFocusedOn({{L"tagName", L"BODY"}, {L"isContentEditable", L"false"}}),
       false},
      {"a page without a focused element", FakeObject::Make({IID_IHTMLDocument2}, true), false},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.what);
    control->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(place.document.get()));
    // In a field the page deletes one character; elsewhere its Backspace would leave the game.
    Check(program_.Game()->Browser,
          {"Backspace the page consumes", VK_BACK, kPlain, false, false, S_OK, place.editing, 0});
    Check(program_.Game()->Browser, {"Backspace the page leaves", VK_BACK, kPlain, false, false, S_FALSE,
                                     place.editing, place.editing ? 1 : 0});
  }
  control->document.reset();
}

// Play pages run the game in a frame: the focus of the top document is then the frame element, and
// the field that takes the text lies in the frame's own document, which may come from another host.
TEST_F(PageKeys, BackspaceFollowsTheFocusIntoFrames) {
  StandInControl* control = standIns_.For(program_.Game()->Browser);
  ASSERT_NE(control, nullptr);
  std::vector<platform::ComPtr<StandInControl>> frameBrowsers;
  // A document focused on a frame element whose window serves the frame's browser, showing `inner`.
  const auto focusedInFrame = [&](const wchar_t* tag, const platform::ComPtr<FakeObject>& inner) {
    auto window = FakeObject::Make({IID_IHTMLWindow2});
    if (inner) {
      auto frameBrowser = standIns_.MakeUnplaced();
      if (!frameBrowser) return platform::ComPtr<FakeObject>();
      frameBrowser->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(inner.get()));
      window->Serve(SID_SWebBrowserApp,
                    platform::ComPtr<IUnknown>::Copy(static_cast<IWebBrowser2*>(frameBrowser.get())));
      frameBrowsers.push_back(frameBrowser);
    }
    auto element = FakeObject::Make({IID_IHTMLElement});
    element->Set(L"tagName", std::wstring(tag));
    element->Set(L"contentWindow", platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(window.get())));
    auto document = FakeObject::Make({IID_IHTMLDocument2}, true);
    document->Set(L"activeElement",
                  platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(element.get())));
    return document;
  };
  const auto chat = DocumentFocusedOn({{L"tagName", L"INPUT"}, {L"type", L"text"}});
  const struct {
    const char* what;
    platform::ComPtr<FakeObject> document;
    bool editing;
  } places[] = {
      {"the chat field in the game's iframe", focusedInFrame(L"IFRAME", chat), true},
      {"a text area in a frame set's frame",
       focusedInFrame(L"FRAME", DocumentFocusedOn({{L"tagName", L"textarea"}})), true},
      {"a field two frames deep", focusedInFrame(L"iframe", focusedInFrame(L"IFRAME", chat)), true},
      {"the frame's own page, no field",
       focusedInFrame(L"IFRAME", DocumentFocusedOn({{L"tagName", L"BODY"}})), false},
      {"a check box in the frame",
       focusedInFrame(L"IFRAME", DocumentFocusedOn({{L"tagName", L"INPUT"}, {L"type", L"checkbox"}})), false},
      {"a frame whose window offers no browser", focusedInFrame(L"IFRAME", nullptr), false},
      {"a frame whose page is no HTML document", focusedInFrame(L"IFRAME", FakeObject::Make({})), false},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.what);
    ASSERT_TRUE(place.document);
    control->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(place.document.get()));
    Check(program_.Game()->Browser, {"Backspace the page leaves", VK_BACK, kPlain, false, false, S_FALSE,
                                     place.editing, place.editing ? 1 : 0});
  }

  // A frame that names the page it lies in as its own: the search ends, and the key is withheld.
  auto looping = focusedInFrame(L"IFRAME", FakeObject::Make({}));
  frameBrowsers.back()->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(looping.get()));
  control->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(looping.get()));
  Check(program_.Game()->Browser,
        {"Backspace in a looping frame", VK_BACK, kPlain, false, false, S_OK, false, 0});
  frameBrowsers.back()->document.reset();
  control->document.reset();
}

// Alt+Left, Alt+Right, Alt+Home and the keyboard's browser keys would take the game page back to the
// one-time login address or to a blank page: the game window withholds them wherever the focus is.
TEST_F(PageKeys, KeysThatLeaveThePageNeverReachTheGamePage) {
  StandInControl* control = standIns_.For(program_.Game()->Browser);
  ASSERT_NE(control, nullptr);
  const auto chat = DocumentFocusedOn({{L"tagName", L"INPUT"}, {L"type", L"text"}});
  control->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(chat.get()));
  const KeyCase cases[] = {
      {"Alt+Left", VK_LEFT, kAltExtended, false, false, S_OK, false, 0, WM_SYSKEYDOWN},
      {"Alt+Right", VK_RIGHT, kAltExtended, false, false, S_OK, false, 0, WM_SYSKEYDOWN},
      {"Alt+Left from the keypad", VK_LEFT, kAlt, false, false, S_OK, false, 0, WM_SYSKEYDOWN},
      {"Alt+Home", VK_HOME, kAltExtended, false, false, S_OK, false, 0, WM_SYSKEYDOWN},
      {"the Back key", VK_BROWSER_BACK, kExtended, false, false, S_OK, false, 0},
      {"the Forward key", VK_BROWSER_FORWARD, kExtended, false, false, S_OK, false, 0},
      {"the browser's Home key", VK_BROWSER_HOME, kExtended, false, false, S_OK, false, 0},
      {"the Back key released", VK_BROWSER_BACK, kReleased, false, false, S_OK, false, 0, WM_KEYUP},
      {"the Back key while the page loads", VK_BROWSER_BACK, kExtended, false, true, S_OK, false, 0},
      // Keys that stay in the page.
      {"Left in the chat field", VK_LEFT, kExtended, false, false, S_OK, true, 0},
      {"Alt+Up", VK_UP, kAltExtended, false, false, S_OK, true, 0, WM_SYSKEYDOWN},
  };
  for (const KeyCase& c : cases) Check(program_.Game()->Browser, c);
  control->document.reset();
}

// The mouse's back and forward buttons and the browser's commands would take the game page away as
// those keys would. The launcher's page keeps them.
TEST_F(PageKeys, MouseButtonsAndCommandsThatLeaveThePageNeverReachTheGamePage) {
  const auto command = [](int which) { return MAKELPARAM(0, FAPPCOMMAND_MOUSE | which); };
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool reachesTheGame;
  };
  const Case cases[] = {
      {"back button pressed", WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(5, 5), false},
      {"back button released", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(5, 5), false},
      {"forward button released", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), MAKELPARAM(5, 5), false},
      {"back button double-clicked", WM_XBUTTONDBLCLK, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(5, 5), false},
      {"forward button on the border", WM_NCXBUTTONUP, MAKEWPARAM(HTBORDER, XBUTTON2), MAKELPARAM(5, 5),
       false},
      {"browser back command", WM_APPCOMMAND, 0, command(APPCOMMAND_BROWSER_BACKWARD), false},
      {"browser forward command", WM_APPCOMMAND, 0, command(APPCOMMAND_BROWSER_FORWARD), false},
      {"browser home command", WM_APPCOMMAND, 0, command(APPCOMMAND_BROWSER_HOME), false},
      // What stays in the page.
      {"volume command", WM_APPCOMMAND, 0, command(APPCOMMAND_VOLUME_UP), true},
      {"browser refresh command", WM_APPCOMMAND, 0, command(APPCOMMAND_BROWSER_REFRESH), true},
      {"left button released", WM_LBUTTONUP, 0, MAKELPARAM(5, 5), true},
  };
  for (browser::TWebBrowser* browser : {&program_.Game()->Browser, &program_.Launcher()->Browser}) {
    const bool game = browser == &program_.Game()->Browser;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(game ? "game: " : "launcher: ") + c.what);
      PageWindow page(browser->Handle());
      ASSERT_TRUE(::IsChild(browser->Handle(), page.hwnd()));
      ::PostMessageW(page.hwnd(), c.message, c.wParam, c.lParam);
      program_.app.ProcessMessages();
      EXPECT_EQ(page.Count(c.message), game && !c.reachesTheGame ? 0 : 1);
    }
  }
}

TEST_F(PageKeys, TheLauncherPageGetsTheSameRouting) {
  const KeyCase cases[] = {
      {"Tab in the login form", VK_TAB, kPlain, false, false, S_OK, true, 0},
      {"Enter the page leaves", VK_RETURN, kPlain, false, false, S_FALSE, true, 1},
      {"Ctrl+A", 'A', kPlain, true, false, S_OK, true, 0},
      {"Delete", VK_DELETE, kExtended, false, false, S_OK, true, 0},
      {"a letter", 'Q', kPlain, false, false, S_OK, false, 1},
      // The launcher's page keeps its own Backspace, in a field or not.
      {"Backspace", VK_BACK, kPlain, false, false, S_OK, true, 0},
      {"Alt+Left", VK_LEFT, kAltExtended, false, false, S_OK, true, 0, WM_SYSKEYDOWN},
      {"Tab while the page loads", VK_TAB, kPlain, false, true, S_OK, false, 1},
  };
  for (const KeyCase& c : cases) Check(program_.Launcher()->Browser, c);
}

TEST_F(PageKeys, KeysForOtherWindowsAreNotOffered) {
  const auto active = platform::MakeComObject<RecordingActiveObject>();
  for (browser::TWebBrowser* browser : {&program_.Launcher()->Browser, &program_.Game()->Browser})
    standIns_.For(*browser)->application =
        platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(active.get()));
  MSG outside{program_.Game()->Handle(), WM_KEYDOWN, VK_TAB, kPlain, 0, {}};
  bool handled = false;
  program_.Game()->RoutePageKeys(outside, handled);
  program_.Launcher()->RoutePageKeys(outside, handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(active->offered.empty());
}

}  // namespace sljy::win
