// Key messages for a page in an embedded browser, handled the way a host of the control must:
// each exactly once.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "windows/browser/WebBrowser.h"

namespace sljy::win::browser {

// What becomes of the keys with which the page leaves itself: Backspace outside a field that takes
// text, Alt+Left, Alt+Right and Alt+Home, and the keyboard's browser Back, Forward and Home keys.
enum class LeavingKeys {
  ToPage,    // the page's own handling, which goes back, forward or home
  Withheld,  // never reach the page; Backspace still does while the focus is in a field that takes text
};

// For the application's OnMessage. A key message for one of the browser's windows is offered to
// the page's accelerators when it is one the page handles itself (a dialog key, Ctrl held, an
// extended key) and the browser is idle; Handled becomes true only when the page consumed it or the
// key is withheld. Any other message is left to the loop, which translates and dispatches it once.
void RoutePageKey(browser::TWebBrowser& browser, MSG& msg, bool& handled, LeavingKeys leaving);

// For the application's OnMessage, where the page must not leave itself: the mouse's back and forward
// buttons (WM_XBUTTON*, WM_NCXBUTTON*) and the browser's back, forward and home commands
// (WM_APPCOMMAND) posted to the browser's windows become Handled, so they never reach the page.
void WithholdLeavingCommands(const browser::TWebBrowser& browser, const MSG& msg, bool& handled);

// True when the document's focused element takes typed text: a text-like input or a text area
// that is not read-only, or an element the page made editable. A focus on a frame is followed into
// the frame's own document, whichever host that came from.
bool EditingText(IDispatch* document);

}  // namespace sljy::win::browser
