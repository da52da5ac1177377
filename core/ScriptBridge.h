// The names the game page's script may call on window.external, and what each asks of its window.
// Names match exactly, letter case included; any other name is answered without error and does nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sljy::core {

enum class ScriptAction { None, HideCloseButton, ShowCloseButton };

inline constexpr int kHideCloseBtnId = 100;
inline constexpr int kShowCloseBtnId = 101;

template <typename Char>
constexpr std::optional<int> ScriptNameId(std::basic_string_view<Char> name) noexcept {
  constexpr Char hide[] = {'h', 'i', 'd', 'e', 'C', 'l', 'o', 's', 'e', 'B', 't', 'n', 0};
  constexpr Char show[] = {'s', 'h', 'o', 'w', 'C', 'l', 'o', 's', 'e', 'B', 't', 'n', 0};
  if (name == std::basic_string_view<Char>(hide)) return kHideCloseBtnId;
  if (name == std::basic_string_view<Char>(show)) return kShowCloseBtnId;
  return std::nullopt;
}

constexpr ScriptAction ScriptActionOf(int id) noexcept {
  return id == kHideCloseBtnId   ? ScriptAction::HideCloseButton
         : id == kShowCloseBtnId ? ScriptAction::ShowCloseButton
                                 : ScriptAction::None;
}

// The action a message of the Linux bridge script asks for: "<token> <name>", where the token is the
// window's secret that only the top page's copy of the script holds. Unsigned messages ask for nothing.
constexpr ScriptAction SignedScriptAction(std::string_view message, std::string_view token) noexcept {
  if (token.empty() || message.size() <= token.size() || message.substr(0, token.size()) != token ||
      message[token.size()] != ' ')
    return ScriptAction::None;
  const auto id = ScriptNameId(message.substr(token.size() + 1));
  return id ? ScriptActionOf(*id) : ScriptAction::None;
}

// The page script that gives the top page window.external over a WebKit message handler named
// kBridgeHandler, signing each call with the token: every name is a function, as on the Windows
// build's external object, and the window answers only the names above.
inline constexpr char kBridgeHandler[] = "sljy";
std::string BridgeScript(std::string_view token);

}  // namespace sljy::core
