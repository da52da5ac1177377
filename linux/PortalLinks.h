// The portal's addresses in UTF-8, the decisions on addresses the pages and the login service give,
// and opening pages in the user's default browser.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "core/PageWindows.h"

namespace sljy::gtk {

struct PortalAddresses {
  std::string home;
  std::string play;
  std::string gameSite;
  std::string payment;
  std::string community;
  std::string service;
  std::string loginApi;
  std::string domain;
};
const PortalAddresses& Portal();

// A web page on the portal's own hosts (GLib's parser; no user information, no forbidden characters).
bool IsPortalPage(std::string_view address);

// Where a window a page asks for goes: a window of the program, the default browser, or nowhere.
core::NewWindowTarget NewWindowTargetFor(std::string_view address);

// A navigation the launcher hands to the game window: the portal's play page or a game start.
bool IsPlayAddress(std::string_view address);

// In the user's default browser, never in ours. Failures are not reported.
void OpenInDefaultBrowser(const std::string& address);

// A page that could not be loaded (no network, the portal unreachable) shows the program's own short
// word instead of the engine's English error page. Connected to a view's "load-failed".
gboolean ShowLoadFailure(WebKitWebView* view, WebKitLoadEvent, gchar* address, GError* error,
                         gpointer) noexcept;

}  // namespace sljy::gtk
