// What the game window adds to its page: window.external for the top page only, and no scroll bars.
// The windows the game page opens share its view's content manager (a related view's is its opener's):
// what is the game page's alone is set on the view, not in the manager.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "linux/Owners.h"

namespace sljy::gtk {

// A content manager for the game's view. Its bridge asks the window to hide or show its close button,
// and only when the call comes from the top page: WebKit offers the message handler to every frame,
// so each message is signed with a secret made here (128 bits from getrandom) that only the top
// page's copy of the script holds. Throws std::system_error when there are no random bytes.
GObjectPtr<WebKitUserContentManager> GamePageContent(std::function<void()> hideCloseButton,
                                                     std::function<void()> showCloseButton);

// Each document the view shows has no scroll bars and does not scroll, as the Windows build turns each
// completed document's scrolling off.
void KeepFromScrolling(WebKitWebView* view);

// The script world of the program's own scripts in a page: out of the page's scripts' reach.
inline constexpr char kShellWorld[] = "sljy-shell";

}  // namespace sljy::gtk
