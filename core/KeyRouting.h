// Which key messages the game window hands to the page's own accelerator handling.
#pragma once

#include <cstdint>
#include <vector>

namespace sljy::core {

// Built once, when the unit starts.
extern const std::vector<std::int32_t> DialogKeys;     // Tab, Enter, Backspace
extern const std::vector<std::int32_t> ExtendedKeys;   // Delete and the four arrows
constexpr std::uint32_t ExtendedKeyFlag = 0x01000000;  // bit 24 of a key message's lParam

bool KeyListContains(std::int32_t code, const std::vector<std::int32_t>& list);

// A dialog key, anything with Ctrl held, or an extended key from the separate block (not the
// numeric keypad's twin, which lacks the extended bit).
bool GoesToPageAccelerators(std::uintptr_t key, std::intptr_t lParam, bool ctrlDown);

}  // namespace sljy::core
