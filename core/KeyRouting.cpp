/*
 * Tests a message's key code, lParam and Ctrl state against two fixed key lists.
 */
#include "core/KeyRouting.h"

#include <algorithm>

namespace sljy::core {

const std::vector<std::int32_t> DialogKeys = {0x09, 0x0D, 0x08};
const std::vector<std::int32_t> ExtendedKeys = {0x2E, 0x25, 0x27, 0x26, 0x28};

bool KeyListContains(std::int32_t code, const std::vector<std::int32_t>& list) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

bool GoesToPageAccelerators(std::uintptr_t key, std::intptr_t lParam, bool ctrlDown) {
  const auto code = static_cast<std::int32_t>(key);
  // Delete (0x2E) with lParam 0x01530001 passes; the keypad's 0x00530001 lacks bit 24 and fails
  // unless Ctrl is down.
  return KeyListContains(code, DialogKeys) || ctrlDown ||
         (KeyListContains(code, ExtendedKeys) && (static_cast<std::uint32_t>(lParam) & ExtendedKeyFlag) != 0);
}

}  // namespace sljy::core
