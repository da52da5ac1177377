#include "core/ScriptBridge.h"

namespace sljy::core {

namespace {

// WebKit offers the message handler itself to every frame, so the script signs each message with a
// secret of the window's that only the top page's copy of the script holds: a frame of another site
// (an advertisement) can neither call the bridge nor post to the handler in its place.
constexpr char kBridgeScript[] = R"js(
(function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.sljy;
  if (!handler) return;
  var post = handler.postMessage.bind(handler), token = '@TOKEN@';
  var external = new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== 'string' || name === 'then') return undefined;
      return function () { post(token + ' ' + name); };
    }
  });
  try {
    Object.defineProperty(window, 'external', { value: external, configurable: true, enumerable: false });
  } catch (e) {}
})();
)js";

constexpr std::string_view kTokenMark = "@TOKEN@";

}  // namespace

std::string BridgeScript(std::string_view token) {
  std::string script = kBridgeScript;
  script.replace(script.find(kTokenMark), kTokenMark.size(), token);
  return script;
}

}  // namespace sljy::core
