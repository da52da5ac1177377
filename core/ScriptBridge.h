// The names the game page's script may call on window.external, and what each asks of its window.
// Names match exactly, letter case included; any other name is answered without error and does nothing.
#pragma once

#include <optional>
#include <string_view>

namespace core {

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

}  // namespace core
