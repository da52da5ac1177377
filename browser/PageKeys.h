// Key messages for a page in an embedded browser, handled the way a host of the control must:
// each exactly once.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "browser/WebBrowser.h"

namespace browser {

enum class Backspace {
  ToPage,            // the page's own handling, which goes back a page outside a text field
  OnlyWhileEditing,  // withheld unless the page's focus is in a field that takes text
};

// For the application's OnMessage. A key message for one of the browser's windows is offered to
// the page's accelerators when it is one the page handles itself (a dialog key, Ctrl held, an
// extended key) and the browser is idle; Handled becomes true only when the page consumed it. Any
// other message is left to the loop, which translates and dispatches it once.
void RoutePageKey(browser::TWebBrowser& browser, MSG& msg, bool& handled, Backspace backspace);

// True when the document's focused element takes typed text: a text-like input or a text area
// that is not read-only, or an element the page made editable.
bool EditingText(IDispatch* document);

}  // namespace browser
