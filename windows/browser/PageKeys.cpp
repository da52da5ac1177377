#include "windows/browser/PageKeys.h"

#include <mshtml.h>
#include <servprov.h>
#include <shlguid.h>

#include <algorithm>
#include <cwctype>

#include "core/KeyRouting.h"
#include "windows/browser/HtmlDocument.h"

namespace sljy::win::browser {
namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

bool TextInputType(const std::wstring& type) {
  static constexpr const wchar_t* kTextTypes[] = {L"",      L"text", L"password",      L"search", L"email",
                                                  L"url",   L"tel",  L"number",        L"date",   L"time",
                                                  L"month", L"week", L"datetime-local"};
  const std::wstring lower = Lower(type);
  return std::any_of(std::begin(kTextTypes), std::end(kTextTypes),
                     [&](const wchar_t* t) { return lower == t; });
}

// Frames nest; a page that names itself as its frame's page must not keep the search going.
constexpr int kFrameDepth = 16;

// The bit of a key message's lParam that says Alt is held (its context code).
constexpr LPARAM kAltHeld = LPARAM{1} << 29;

bool TakesText(IDispatch* element, const std::wstring& tag) {
  if (browser::GetBoolProperty(element, L"isContentEditable").value_or(false)) return true;
  if (tag != L"input" && tag != L"textarea") return false;
  if (browser::GetBoolProperty(element, L"readOnly").value_or(false)) return false;
  return tag == L"textarea" || TextInputType(browser::GetTextProperty(element, L"type").value_or(L""));
}

// The document shown in a frame element, through the frame's own browser: the frame window's
// document is refused to the top page when it comes from another host, the browser's is not.
platform::ComPtr<IDispatch> FrameDocument(IDispatch* frameElement) {
  const auto window = browser::GetObjectProperty(frameElement, L"contentWindow");
  platform::ComPtr<IServiceProvider> services;
  if (window) window->QueryInterface(IID_IServiceProvider, services.put_void());
  platform::ComPtr<IWebBrowser2> frameBrowser;
  if (!services ||
      FAILED(services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, frameBrowser.put_void())) ||
      !frameBrowser)
    return nullptr;
  platform::ComPtr<IDispatch> document;
  if (FAILED(frameBrowser->get_Document(document.put()))) return nullptr;
  return document;
}

// Keys the browser turns into going back, forward or to its home page, whatever has the focus.
bool LeavesPage(const MSG& msg) {
  switch (msg.wParam) {
    case VK_BROWSER_BACK:
    case VK_BROWSER_FORWARD:
    case VK_BROWSER_HOME:
      return true;  // pressed or released: either may become the browser's command
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
      return msg.message == WM_SYSKEYDOWN && (msg.lParam & kAltHeld) != 0;
    default:
      return false;
  }
}

// The browser goes back or forward on the mouse's extra buttons: its window turns them into the
// commands below, or the window's default handling does and passes the command up to its parents.
bool LeavesPageByMouseOrCommand(const MSG& msg) {
  switch (msg.message) {
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONUP:
    case WM_NCXBUTTONDBLCLK:
      return (GET_XBUTTON_WPARAM(msg.wParam) & (XBUTTON1 | XBUTTON2)) != 0;
    case WM_APPCOMMAND:
      switch (GET_APPCOMMAND_LPARAM(msg.lParam)) {
        case APPCOMMAND_BROWSER_BACKWARD:
        case APPCOMMAND_BROWSER_FORWARD:
        case APPCOMMAND_BROWSER_HOME:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

}  // namespace

void WithholdLeavingCommands(const browser::TWebBrowser& browser, const MSG& msg, bool& handled) {
  const HWND control = browser.Handle();
  if (control && (msg.hwnd == control || ::IsChild(control, msg.hwnd)) && LeavesPageByMouseOrCommand(msg))
    handled = true;
}

bool EditingText(IDispatch* document) {
  platform::ComPtr<IDispatch> current = platform::ComPtr<IDispatch>::Copy(document);
  for (int depth = 0; current && depth < kFrameDepth; ++depth) {
    const auto html = browser::QueryDual(current.get(), IID_IHTMLDocument2);
    const auto element = browser::GetObjectProperty(html.get(), L"activeElement");
    if (!element) return false;
    const std::wstring tag = Lower(browser::GetTextProperty(element.get(), L"tagName").value_or(L""));
    // A game in a frame has the focus there: the top document only names the frame.
    if (tag != L"iframe" && tag != L"frame") return TakesText(element.get(), tag);
    current = FrameDocument(element.get());
  }
  return false;
}

void RoutePageKey(browser::TWebBrowser& browser, MSG& msg, bool& handled, LeavingKeys leaving) {
  const HWND control = browser.Handle();
  if (!control || !::IsChild(control, msg.hwnd)) return;
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return;
  if (leaving == LeavingKeys::Withheld &&
      (LeavesPage(msg) ||
       (msg.message == WM_KEYDOWN && msg.wParam == VK_BACK && !EditingText(browser.Document().get())))) {
    handled = true;
    return;
  }
  // While a page loads it gets no accelerators; the loop still delivers the key.
  if (browser.Busy()) return;
  if (!core::GoesToPageAccelerators(msg.wParam, msg.lParam, ::GetKeyState(VK_CONTROL) < 0)) return;
  const auto active = browser.ActiveObject();
  if (active && active->TranslateAccelerator(&msg) == S_OK) handled = true;
}

}  // namespace sljy::win::browser
