#include "linux/GamePage.h"

#include <sys/random.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "core/ScriptBridge.h"
#include "linux/Dialogs.h"
#include "linux/PortalLinks.h"

namespace sljy::gtk {

namespace {

// The game page has no scroll bars and does not scroll: a sheet of the document's own, put there as
// soon as the document has its root element. Run in a script world of the program's, out of the page's
// scripts' reach.
constexpr char kNoScrollScript[] = R"(
(function () {
  function put() {
    var sheet = document.createElement('style');
    sheet.textContent = 'html, body { overflow: hidden !important; }';
    document.documentElement.appendChild(sheet);
  }
  if (document.documentElement) return put();
  new MutationObserver(function (changes, observer) {
    if (!document.documentElement) return;
    observer.disconnect();
    put();
  }).observe(document, {childList: true});
})();
)";

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) noexcept {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  webkit_web_view_evaluate_javascript(view, kNoScrollScript, -1, kShellWorld, nullptr, nullptr, nullptr,
                                      nullptr);
}

// The bridge's secret: 128 bits from the system's random source, as hexadecimal digits.
std::string BridgeToken() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    throw std::system_error(errno, std::generic_category(), "no random bytes for the script bridge");
  std::string token;
  for (const unsigned char byte : bytes) {
    token += "0123456789abcdef"[byte >> 4];
    token += "0123456789abcdef"[byte & 0xF];
  }
  return token;
}

struct Bridge {
  std::string token;
  std::function<void()> hideCloseButton;
  std::function<void()> showCloseButton;
};

void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) noexcept {
  auto* bridge = static_cast<Bridge*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GCharPtr message(jsc_value_to_string(value));
  // Only the top page's bridge signs its messages; anything else posted to the handler is ignored.
  switch (core::SignedScriptAction(message.get(), bridge->token)) {
    case core::ScriptAction::HideCloseButton:
      return RunGuarded(bridge->hideCloseButton);
    case core::ScriptAction::ShowCloseButton:
      return RunGuarded(bridge->showCloseButton);
    case core::ScriptAction::None:
      return;
  }
}

}  // namespace

GObjectPtr<WebKitUserContentManager> GamePageContent(std::function<void()> hideCloseButton,
                                                     std::function<void()> showCloseButton) {
  auto bridge =
      std::make_unique<Bridge>(Bridge{BridgeToken(), std::move(hideCloseButton), std::move(showCloseButton)});
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // Only a top page of the portal's hosts gets window.external: the game page may go to any web page,
  // and one of another host must not reach the window. "*." also matches the domain itself.
  const std::string web = "http://*." + Portal().domain + "/*";
  const std::string secure = "https://*." + Portal().domain + "/*";
  const gchar* const portalPages[] = {web.c_str(), secure.c_str(), nullptr};
  std::unique_ptr<WebKitUserScript, Releaser<webkit_user_script_unref>> script(
      webkit_user_script_new(core::BridgeScript(bridge->token).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, portalPages, nullptr));
  webkit_user_content_manager_add_script(content.get(), script.get());
  g_signal_connect(content.get(), (std::string("script-message-received::") + core::kBridgeHandler).c_str(),
                   G_CALLBACK(OnScriptMessage), bridge.get());
  webkit_user_content_manager_register_script_message_handler(content.get(), core::kBridgeHandler);
  // The bridge lives as long as the manager that calls it.
  g_object_set_data_full(G_OBJECT(content.get()), "sljy-bridge", bridge.release(),
                         [](gpointer data) { delete static_cast<Bridge*>(data); });
  return content;
}

void KeepFromScrolling(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
}

}  // namespace sljy::gtk
