// A window's page that comes back when the engine process behind it ends: loaded again at once, and
// after a second end within a minute the program's own message with a button that loads it again.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/PageRecovery.h"
#include "linux/Owners.h"

namespace sljy::gtk {

class PageComeback {
 public:
  // `which` names the page in the log; `address` answers where it goes again.
  PageComeback(WebKitWebView* view, const char* which, std::function<std::string()> address);

 private:
  static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer self) noexcept;

  const char* which_;
  std::function<std::string()> address_;
  core::PageRecovery recovery_;
  SignalConnection terminated_;
};

}  // namespace sljy::gtk
