// Keys meant for a page go through the application's loop exactly once: offered to the page's own
// accelerators, or translated and dispatched, never both. Wine's control has no HTML engine and so
// no accelerators of its own: the page's window and its in-place active object are stand-ins that
// follow the control's contract (TranslateAccelerator answers S_OK when the page consumed the key)
// and record what reaches them.
#include <winsock2.h>
#include <windows.h>
#include <mshtml.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "game/GameView.h"
#include "browser/PageKeys.h"
#include "hostwindows/Unit3.h"
#include "hostwindows/Unit6.h"
#include "launcher/LoginView.h"
#include "platform/ComObject.h"
#include "support/FakeDocument.h"
#include "support/HttpServer.h"
#include "support/ProgramWindows.h"
#include "support/StandInControl.h"

using namespace std::chrono_literals;
using testing_support::FakeObject;
using testing_support::StandInControl;

namespace {

// The page's own key handling: records each message offered and answers as told.
class RecordingActiveObject final
    : public platform::ComObject<IDispatch, platform::ComInterface<IOleInPlaceActiveObject, IOleWindow>> {
 public:
  // S_FALSE leaves the key to the application's loop; Check overwrites this with the case's own
  // answer before a key is posted.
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
  // Growing the list can throw, so the recording runs inside ComGuarded and a failure comes back
  // as its HRESULT instead of the prepared answer. The message is recorded whether or not the
  // answer then consumes it, which lets Check count offers and dispatches separately.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* msg) override {
    const HRESULT recorded = platform::ComGuarded([&] { offered.emplace_back(msg->message, msg->wParam); });
    return FAILED(recorded) ? recorded : answer;
  }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

 private:
  // Being private, it rules out an instance on the stack or a plain delete from outside; the tests
  // hold the object through the pointer from MakeComObject.
  ~RecordingActiveObject() override = default;
};

// The page's window inside the control: counts the key messages dispatched to it.
class PageWindow {
 public:
  // Check builds one of these for each case. From the second on, the class is already registered
  // and RegisterClassW fails, so its result is not looked at and the window is created from the
  // first registration.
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
  int keyDowns = 0;
  int chars = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages sent while CreateWindowExW is still running arrive before the user data is set; the
    // pointer is null then and they go straight to the default handling.
    if (auto* self = reinterpret_cast<PageWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      if (msg == WM_KEYDOWN) ++self->keyDowns;
      if (msg == WM_CHAR) ++self->chars;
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
    // SetKeyboardState replaces all 256 entries, so the current ones are read first and only
    // Ctrl's are changed.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // The high bit, 0x80, marks a key as down. The general and the left Ctrl entry change
    // together, so code asking for either sees the same state.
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

// The low word is the repeat count, here 1. Bit 24, set in kExtended, marks an extended key:
// VK_LEFT with it comes from the arrow block, without it from the keypad.
constexpr LPARAM kPlain = 0x00000001;
constexpr LPARAM kExtended = 0x01000001;

// The tables fill this by position: name, key, lParam, Ctrl, busy, answer, then the two
// expectations. A new field in the middle would shift the values in every row.
struct KeyCase {
  const char* what;
  WPARAM key;
  LPARAM lParam;
  bool ctrl = false;
  bool busy = false;
  HRESULT answer = S_FALSE;  // the page's accelerators: S_OK consumes
  // The two expectations go together: an offered key is dispatched 0 times after S_OK and once
  // after S_FALSE, and a key not offered is normally dispatched once. Backspace outside a field of
  // the game page is the exception, with no offer and no dispatch.
  bool offered;
  int dispatched;
};

class PageKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standIns_.ok()) << "the stand-in control is registered in the process";
    Form6->Show();
    testing_support::PumpMessagesFor(100ms);
  }

  // Posts the key to the page inside the browser and lets the application's loop handle it.
  void Check(browser::TWebBrowser& browser, const KeyCase& c) {
    SCOPED_TRACE(c.what);
    // A failed assertion leaves only this call of Check; the caller's loop goes on with its next
    // case.
    StandInControl* control = standIns_.For(browser);
    ASSERT_NE(control, nullptr);
    // A new recorder and a new page window for each case start the counts at zero.
    const auto active = platform::MakeComObject<RecordingActiveObject>();
    active->answer = c.answer;
    control->application = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(active.get()));
    control->busy = c.busy;
    PageWindow page(browser.Handle());
    ASSERT_TRUE(::IsChild(browser.Handle(), page.hwnd()));
    {
      // Ctrl has to stay down until ProcessMessages returns, since the loop handles the posted key
      // only there. The end of the block releases it before the next case.
      CtrlHeld ctrl(c.ctrl);
      ::PostMessageW(page.hwnd(), WM_KEYDOWN, c.key, c.lParam);
      program_.app.ProcessMessages();
    }
    // The key press itself, and the character a translation may make of it: each a message of
    // its own, each handled once.
    const auto offers = [&](UINT message) {
      // Counted by message, because a WM_CHAR made from the key may be offered as well and would
      // spoil a check on the list's length.
      return std::count_if(active->offered.begin(), active->offered.end(),
                           [&](const auto& offer) { return offer.first == message; });
    };
    EXPECT_EQ(offers(WM_KEYDOWN), c.offered ? 1 : 0);
    // The expectation above does not stop the test when it fails, so the list may still be empty
    // here and must not be indexed.
    if (c.offered && !active->offered.empty()) {
      EXPECT_EQ(active->offered[0], std::make_pair(UINT{WM_KEYDOWN}, c.key));
    }
    // An upper limit rather than an exact count, since not every key makes a character: a letter
    // does, an arrow does not.
    EXPECT_LE(offers(WM_CHAR), 1);
    // For "Tab the page consumes" there is one offer and keyDowns stays 0; for "Tab the page
    // leaves" there is one offer and keyDowns is 1. A key handled twice would show as an offer
    // answered S_OK with keyDowns at 1.
    EXPECT_EQ(page.keyDowns, c.dispatched);
    EXPECT_LE(page.chars, 1);
    // The control outlives this check, so it must not keep the recorder for the next one.
    control->application.reset();
  }

  testing_support::StandInControls standIns_;
  testing_support::ProgramWindows program_;
};

}  // namespace

TEST_F(PageKeys, TheGamePageGetsEachKeyExactlyOnce) {
  // Rows that expect no offer still answer S_OK: were the key offered by mistake, the page would
  // consume it, and both the offer count and the dispatch count would be wrong.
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
  for (const KeyCase& c : cases) Check(Form2->WebBrowser1, c);
}

TEST_F(PageKeys, BackspaceReachesTheGamePageOnlyInAField) {
  StandInControl* control = standIns_.For(Form2->WebBrowser1);
  ASSERT_NE(control, nullptr);
  // The tag and type values vary in case ("INPUT", "input", "Password"), so the routing has to
  // compare them without regard to it. A missing type counts as text, while a read-only input does
  // not count as a field.
  const struct {
    const char* what;
    platform::ComPtr<FakeObject> document;
    // Used as the expected offer for both presses below, and as the dispatch count for the one the
    // page leaves.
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
    // Set before the presses, as the routing of Backspace depends on the element focused in this
    // document.
    control->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(place.document.get()));
    // In a field the page deletes one character; elsewhere its Backspace would leave the game.
    Check(Form2->WebBrowser1,
          {"Backspace the page consumes", VK_BACK, kPlain, false, false, S_OK, place.editing, 0});
    // This press tells suppression from consumption. On the page's body the recorder would answer
    // S_FALSE, yet the key must not reach the window either, so 0 is expected; in a text input it
    // is offered once and then dispatched once.
    Check(Form2->WebBrowser1, {"Backspace the page leaves", VK_BACK, kPlain, false, false, S_FALSE,
                               place.editing, place.editing ? 1 : 0});
  }
  // The control belongs to the fixture and would otherwise hold on to the last fake document after
  // the loop.
  control->document.reset();
}

TEST_F(PageKeys, TheLauncherPageGetsTheSameRouting) {
  // No document is set here, so Backspace is expected to be offered without a focused field,
  // unlike on the game page.
  const KeyCase cases[] = {
      {"Tab in the login form", VK_TAB, kPlain, false, false, S_OK, true, 0},
      {"Enter the page leaves", VK_RETURN, kPlain, false, false, S_FALSE, true, 1},
      {"Ctrl+A", 'A', kPlain, true, false, S_OK, true, 0},
      {"Delete", VK_DELETE, kExtended, false, false, S_OK, true, 0},
      {"a letter", 'Q', kPlain, false, false, S_OK, false, 1},
      // The launcher's page keeps its own Backspace, in a field or not.
      {"Backspace", VK_BACK, kPlain, false, false, S_OK, true, 0},
      {"Tab while the page loads", VK_TAB, kPlain, false, true, S_OK, false, 1},
  };
  for (const KeyCase& c : cases) Check(Form1->WebBrowser1, c);
}

TEST_F(PageKeys, KeysForOtherWindowsAreNotOffered) {
  // One recorder serves both browsers, so an offer made by either form's handler shows up in the
  // same list.
  const auto active = platform::MakeComObject<RecordingActiveObject>();
  for (browser::TWebBrowser* browser : {&Form1->WebBrowser1, &Form2->WebBrowser1})
    standIns_.For(*browser)->application =
        platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(active.get()));
  // Addressed to the form itself, not to a window inside its browser. Tab is a key both pages are
  // offered otherwise, so only the target window can keep it back.
  MSG outside{Form2->Handle(), WM_KEYDOWN, VK_TAB, kPlain, 0, {}};
  bool handled = false;
  // The handlers are called directly, without the loop, so that the flag they leave can be read.
  // It has to stay false after both, which leaves the message to normal dispatch.
  Form2->ApplicationEvents1Message(outside, handled);
  Form1->ApplicationEvents1Message(outside, handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(active->offered.empty());
}
