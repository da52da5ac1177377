/*
 * Decides which keyboard messages the browser control may treat as accelerators. RoutePageKey
 * filters by target window, message range, page state and key, and asks EditingText about the
 * focused element when Backspace is restricted. It only ever sets handled to true, so the caller
 * must start it at false.
 */
#include "browser/PageKeys.h"

#include <mshtml.h>

#include <algorithm>
#include <cwctype>

#include "core/KeyRouting.h"
#include "browser/HtmlDocument.h"

namespace browser {
namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

// An input without a type arrives here as empty text and counts as a text field; "checkbox" does
// not.
bool TextInputType(const std::wstring& type) {
  static constexpr const wchar_t* kTextTypes[] = {L"",      L"text", L"password",      L"search", L"email",
                                                  L"url",   L"tel",  L"number",        L"date",   L"time",
                                                  L"month", L"week", L"datetime-local"};
  const std::wstring lower = Lower(type);
  return std::any_of(std::begin(kTextTypes), std::end(kTextTypes),
                     [&](const wchar_t* t) { return lower == t; });
}

}  // namespace

// Any object or tag that cannot be read counts as not editing, so a restricted Backspace is then
// swallowed.
bool EditingText(IDispatch* document) {
  const auto html = browser::QueryDual(document, IID_IHTMLDocument2);
  const auto element = browser::GetObjectProperty(html.get(), L"activeElement");
  if (!element) return false;
  // Tested before the tag, since any element, a div for instance, can be editable this way.
  if (browser::GetBoolProperty(element.get(), L"isContentEditable").value_or(false)) return true;
  const std::wstring tag = Lower(browser::GetTextProperty(element.get(), L"tagName").value_or(L""));
  if (tag != L"input" && tag != L"textarea") return false;
  if (browser::GetBoolProperty(element.get(), L"readOnly").value_or(false)) return false;
  return tag == L"textarea" || TextInputType(browser::GetTextProperty(element.get(), L"type").value_or(L""));
}

void RoutePageKey(browser::TWebBrowser& browser, MSG& msg, bool& handled, Backspace backspace) {
  const HWND control = browser.Handle();
  // IsChild is false for the control's own window, so only messages to windows inside it go on.
  if (!control || !::IsChild(control, msg.hwnd)) return;
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return;
  // This comes before the Busy test so that Backspace is swallowed during loading too. Only the
  // key-down is stopped.
  if (backspace == Backspace::OnlyWhileEditing && msg.message == WM_KEYDOWN && msg.wParam == VK_BACK &&
      !EditingText(browser.Document().get())) {
    handled = true;
    return;
  }
  // While a page loads it gets no accelerators; the loop still delivers the key.
  if (browser.Busy()) return;
  // GetKeyState is negative while the key is down, as its high bit is set.
  if (!game::GoesToPageAccelerators(msg.wParam, msg.lParam, ::GetKeyState(VK_CONTROL) < 0)) return;
  const auto active = browser.ActiveObject();
  // S_FALSE means the control did not translate the key, so it stays unhandled.
  if (active && active->TranslateAccelerator(&msg) == S_OK) handled = true;
}

}  // namespace browser
