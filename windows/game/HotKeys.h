// A system-wide hot key for a window, under an identifier taken from a global atom of its own.
#pragma once

#include <windows.h>

#include <cstdint>

namespace sljy::win::game {

class GlobalHotKey {
 public:
  // Adds the atom atomName and registers key without modifiers for window; a key another program
  // holds stays unregistered.
  GlobalHotKey(HWND window, const wchar_t* atomName, UINT key) noexcept;
  GlobalHotKey(const GlobalHotKey&) = delete;
  GlobalHotKey& operator=(const GlobalHotKey&) = delete;
  // Gives the key and the atom back, so that no key stays taken after the window goes.
  ~GlobalHotKey();

  // The atom's number less 0xC000, as global atoms start there.
  std::int32_t Id() const noexcept { return id_; }
  bool Registered() const noexcept { return registered_; }

 private:
  HWND window_;
  ATOM atom_;
  std::int32_t id_;
  bool registered_ = false;
};

}  // namespace sljy::win::game
