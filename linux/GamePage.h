// What the game window adds to its page: window.external for the top page only, and no scroll bars.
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

}  // namespace sljy::gtk
