#include "HotKeys.h"

namespace sljy::win::game {

GlobalHotKey::GlobalHotKey(HWND window, const wchar_t* atomName, UINT key) noexcept
    : window_(window), atom_(::GlobalAddAtomW(atomName)), id_(static_cast<std::int32_t>(atom_) - 0xC000) {
  // Without its atom the key has no identifier of its own to go by.
  if (atom_) registered_ = ::RegisterHotKey(window_, id_, 0, key) != FALSE;
}

GlobalHotKey::~GlobalHotKey() {
  if (registered_) ::UnregisterHotKey(window_, id_);
  if (atom_) ::GlobalDeleteAtom(atom_);
}

}  // namespace sljy::win::game
