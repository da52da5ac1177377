/*
 * Reads and writes the values of one open registry key, which each successful OpenKey replaces
 * with a key below it. While none is open, ValueExists answers false and reads and writes throw
 * ERegistryException.
 */
#include "Registry.h"

#include "Exception.h"

namespace ui {

bool TRegistry::OpenKey(const std::wstring& key, bool canCreate) {
  // RootKey counts only until a key is open: opening Software and then Demo ends at Software\Demo.
  const HKEY parent = current_ ? current_.get() : RootKey;
  platform::UniqueRegKey opened;
  const LSTATUS status = canCreate
                             ? ::RegCreateKeyExW(parent, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 access_, nullptr, opened.put(), nullptr)
                             : ::RegOpenKeyExW(parent, key.c_str(), 0, access_, opened.put());
  if (status != ERROR_SUCCESS) return false;
  // Replaced only on success, so a failed open leaves the current key in use.
  current_ = std::move(opened);
  return true;
}

bool TRegistry::ValueExists(const std::wstring& name) const {
  return current_ && ::RegQueryValueExW(current_.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                         ERROR_SUCCESS;
}

int TRegistry::ReadInteger(const std::wstring& name) const {
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  // The type is checked as well as the size, since the text "1" with its closing zero also takes 4
  // bytes.
  if (!current_ ||
      ::RegQueryValueExW(current_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data),
                         &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    throw ERegistryException(L"Invalid data type for '" + name + L"'");
  return static_cast<int>(data);
}

void TRegistry::WriteInteger(const std::wstring& name, int value) {
  // Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and ReadInteger returns
  // -1.
  const DWORD data = static_cast<DWORD>(value);
  if (!current_ || ::RegSetValueExW(current_.get(), name.c_str(), 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&data), sizeof data) != ERROR_SUCCESS)
    throw ERegistryException(L"Failed to set data for '" + name + L"'");
}

void TRegistry::WriteString(const std::wstring& name, const std::wstring& value) {
  // Counted in bytes with the closing zero: "abc" gives (3 + 1) * 2 = 8.
  const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  if (!current_ || ::RegSetValueExW(current_.get(), name.c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()), size) != ERROR_SUCCESS)
    throw ERegistryException(L"Failed to set data for '" + name + L"'");
}

}  // namespace ui
