// The class library's registry object: one current key, opened relative to the last one.
#pragma once

#include <windows.h>

#include <string>

#include "platform/Handles.h"

namespace ui {

class TRegistry {
 public:
  explicit TRegistry(REGSAM access = KEY_ALL_ACCESS) noexcept : access_(access) {}

  HKEY RootKey = HKEY_CURRENT_USER;

  // Opens key below the current key (below RootKey when none is open), creating every missing
  // level when canCreate is true. On success it becomes the current key.
  bool OpenKey(const std::wstring& key, bool canCreate);

  // The key opened last, or null; it stays this object's.
  HKEY CurrentKey() const noexcept { return current_.get(); }

  bool ValueExists(const std::wstring& name) const;
  // Throws ERegistryException when the value is missing or is not a 32-bit number.
  int ReadInteger(const std::wstring& name) const;
  // Throws ERegistryException when the registry refuses the write.
  void WriteInteger(const std::wstring& name, int value);
  // A REG_SZ value, the text with its closing zero. Throws ERegistryException when the registry
  // refuses the write.
  void WriteString(const std::wstring& name, const std::wstring& value);

 private:
  REGSAM access_;
  platform::UniqueRegKey current_;
};

}  // namespace ui
