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

  // Ends the page's process on purpose (a hidden page that nobody needs): it is not loaded again,
  // unless `wantedBack` says by the time the process has gone that the page was asked for meanwhile
  // (a load asked for before the end would have gone to the ending process).
  void EndProcess(std::function<bool()> wantedBack);

 private:
  static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer self) noexcept;

  WebKitWebView* view_;
  const char* which_;
  std::function<bool()> wantedBack_;  // set while a process ends on purpose
  std::function<std::string()> address_;
  core::PageRecovery recovery_;
  SignalConnection terminated_;
};

}  // namespace sljy::gtk
