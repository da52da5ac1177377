/*
 * Brings a web view's page back after its web process has ended. One signal handler tells two
 * cases apart: an end asked for through EndProcess, where the caller's question decides whether
 * the page loads again, and any other end, where recovery_ chooses between loading the address
 * again and showing a message with a link to it.
 */
#include "linux/PageComeback.h"

#include <utility>

#include "core/Texts.h"
#include "linux/Dialogs.h"

namespace sljy::gtk {
namespace {

const char* Reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it ran out of memory";
    default:
      return "it was ended";
  }
}

// The message and its button, a link to the address: the click is a navigation like any other, and
// the window's own rules for where its page may go still decide it.
std::string StoppedPage(const std::string& address) {
  // Escaped because it goes inside a quoted attribute: a double quote in the address would
  // otherwise end the href early.
  const GCharPtr link(g_markup_escape_text(address.c_str(), -1));
  return std::string(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title></title></head>"
             "<body style=\"margin:0;display:flex;flex-direction:column;align-items:center;"
             "justify-content:center;height:100vh;font:16px sans-serif;color:#333;background:#fff\"><p>") +
         core::texts::kPageStopped.utf8 + "</p><a id=\"load-again\" href=\"" + link.get() +
         "\" style=\"padding:6px 18px;border:1px solid #888;border-radius:4px;color:#333;"
         "text-decoration:none\">" +
         core::texts::kLoadAgain.utf8 + "</a></body></html>";
}

}  // namespace

// The handler's data is this object, so it must stay at one place in memory while connected.
PageComeback::PageComeback(WebKitWebView* view, const char* which, std::function<std::string()> address)
    : view_(view),
      which_(which),
      address_(std::move(address)),
      terminated_(Connect(view, "web-process-terminated", G_CALLBACK(OnTerminated), this)) {}

void PageComeback::EndProcess(std::function<bool()> wantedBack) {
  // Stored before the process is ended, as OnTerminated reads it; with an empty function the end
  // would count as unexpected.
  wantedBack_ = std::move(wantedBack);
  webkit_web_view_terminate_web_process(view_);
}

void PageComeback::OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                gpointer self) noexcept {
  auto* comeback = static_cast<PageComeback*>(self);
  // Taken out, so one question serves one end. A crash that arrives first uses it up too, but goes
  // on to the recovery below.
  if (const std::function<bool()> wantedBack = std::exchange(comeback->wantedBack_, nullptr);
      wantedBack && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    RunGuarded([comeback, view, &wantedBack] {
      if (wantedBack()) webkit_web_view_load_uri(view, comeback->address_().c_str());
    });
    return;
  }
  g_warning("The %s page's web process ended: %s", comeback->which_, Reason(reason));
  RunGuarded([comeback, view] {
    // Asked for at each end, so the address is the one wanted now.
    const std::string address = comeback->address_();
    if (comeback->recovery_.Ended(core::PageRecovery::Clock::now()) == core::PageEndStep::LoadAgain)
      webkit_web_view_load_uri(view, address.c_str());
    else
      webkit_web_view_load_alternate_html(view, StoppedPage(address).c_str(), address.c_str(), nullptr);
  });
}

}  // namespace sljy::gtk
