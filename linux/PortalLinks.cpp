/*
 * Sorts addresses that pages give and opens or replaces pages accordingly. ReadParts lets GLib
 * split an address, and the rules in core judge the parts against the portal's domain, so the
 * decisions share one parser. The remaining functions pass an address to the desktop's browser and
 * put a page of the program in place of a failed load.
 */
#include "linux/PortalLinks.h"

#include <gio/gio.h>

#include <string>

#include "core/PortalAddresses.h"
#include "core/PortalRules.h"
#include "core/Texts.h"
#include "linux/Owners.h"

namespace sljy::gtk {

// Built at the first call and kept until the program ends, so views into its strings, such as the
// domain below, stay valid.
const PortalAddresses& Portal() {
  static const PortalAddresses addresses{
      core::PortalHomeUrl.utf8, core::PortalPlayUrl.utf8, core::GameSiteUrl.utf8, core::PaymentUrl.utf8,
      core::CommunityUrl.utf8,  core::ServiceUrl.utf8,    core::LoginUrlApi.utf8, core::PortalDomain.utf8};
  return addresses;
}

namespace {

// The parts of the address as GLib's parser reads them, empty where it refuses it; `uri` keeps the
// parsed address the parts point into.
core::AddressParts<char> ReadParts(std::string_view address, GUriPtr& uri) {
  // A string_view need not end in a zero byte, which GLib's parser needs.
  const std::string text(address);
  uri.reset(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  core::AddressParts<char> parts;
  if (!uri) return parts;
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  parts.scheme = scheme ? scheme : "";
  parts.host = host ? host : "";
  parts.hasUserInfo = g_uri_get_userinfo(uri.get()) != nullptr;
  return parts;
}

}  // namespace

bool IsPortalPage(std::string_view address) {
  if (core::HasForbiddenAddressCharacters(address)) return false;
  // Declared here, not in ReadParts, because the parts are read after that call and point into it.
  GUriPtr uri;
  const core::AddressParts<char> parts = ReadParts(address, uri);
  return uri && core::IsPortalPage(parts, std::string_view(Portal().domain));
}

// The raw address goes along with the parts: where parsing failed, the parts are empty and only
// the text is left to judge.
core::NewWindowTarget NewWindowTargetFor(std::string_view address) {
  GUriPtr uri;
  const core::AddressParts<char> parts = ReadParts(address, uri);
  return core::NewWindowTargetFor(address, parts, std::string_view(Portal().domain));
}

bool IsPlayAddress(std::string_view address) {
  static const std::string path = core::PlayPathMarker.utf8;
  static const std::string game = core::PlayGameMarker.utf8;
  // Both tests are needed: a marker in the text says nothing about the host, which IsPortalPage
  // then checks.
  return core::CarriesPlayMarker<char>(address, path, game) && IsPortalPage(address);
}

void OpenInDefaultBrowser(const std::string& address) {
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw)) {
    // GLib sets the error only on failure; the owner frees it after the log line.
    const GErrorPtr error(raw);
    g_warning("Could not open %s: %s", address.c_str(), error->message);
  }
}

gboolean ShowLoadFailure(WebKitWebView* view, WebKitLoadEvent, gchar* address, GError* error,
                         gpointer) noexcept {
  // A load replaced by another (a click, a redirect) is no failure the player should see.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return FALSE;
  try {
    // Made once, at the first failure, and reused. Should building it throw, the next failure
    // tries again.
    static const std::string page =
        std::string(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title></title></head>"
            "<body style=\"margin:0;display:flex;align-items:center;justify-content:center;"
            "height:100vh;font:16px sans-serif;color:#333;background:#fff\"><p>") +
        core::texts::kPortalUnreachable.utf8 + "</p></body></html>";
    // The failed address is given as the page's own, so the view still reports it and a reload
    // tries it again.
    webkit_web_view_load_alternate_html(view, page.c_str(), address, nullptr);
    return TRUE;
  } catch (...) {
    return FALSE;  // no memory for our page: the engine's own shows instead
  }
}

}  // namespace sljy::gtk
