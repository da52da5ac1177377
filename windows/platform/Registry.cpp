/*
 * Wraps the registry calls so that keys come back owned and values come back checked for type and
 * size. The text readers go through ReadText, which queries size and then data, and each then cuts
 * the raw text in its own way. The setters share SetBytes, and those for text count the closing
 * zeros into the stored size. Failures are returned as a status, an empty key, no value or false.
 */
#include "Registry.h"

#include <algorithm>
#include <cwchar>

namespace sljy::win::platform::reg {
namespace {

// No more than what is used: a key of the user's that another program made with a narrower access
// list can still be read and written.
REGSAM Mask(Access access) noexcept { return access == Access::Read ? KEY_READ : KEY_READ | KEY_WRITE; }

constexpr DWORD kMaxTextBytes = 64 * 1024;

// The value's bytes as wide text, when it is of one of the types and not larger than the limit.
std::optional<std::wstring> ReadText(HKEY key, const wchar_t* name, DWORD type1, DWORD type2) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  if ((type != type1 && type != type2) || bytes > kMaxTextBytes) return std::nullopt;
  // One character more than asked for: a value stored without its closing zero still ends in one.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  // The value can change between the two queries, so the type is checked again; one that has
  // outgrown the buffer fails with ERROR_MORE_DATA and gives nothing.
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
          ERROR_SUCCESS ||
      (type != type1 && type != type2))
    return std::nullopt;
  // bytes now holds what was really read: "ab" with its zero is 6 bytes, so the 4 characters
  // shrink to 3.
  text.resize(bytes / sizeof(wchar_t));
  return text;
}

LSTATUS SetBytes(HKEY key, const wchar_t* name, DWORD type, const void* data, size_t bytes) noexcept {
  return ::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(bytes));
}

}  // namespace

UniqueRegKey OpenKey(HKEY parent, const wchar_t* path, Access access, LSTATUS* status) noexcept {
  UniqueRegKey key;
  const LSTATUS result = ::RegOpenKeyExW(parent, path, 0, Mask(access), key.put());
  if (status) *status = result;
  if (result != ERROR_SUCCESS) key.reset();
  return key;
}

UniqueRegKey CreateKey(HKEY parent, const wchar_t* path, Access access, LSTATUS* status) noexcept {
  UniqueRegKey key;
  const LSTATUS result = ::RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, Mask(access),
                                           nullptr, key.put(), nullptr);
  if (status) *status = result;
  if (result != ERROR_SUCCESS) key.reset();
  return key;
}

bool ValueExists(HKEY key, const wchar_t* name) noexcept {
  return ::RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<DWORD> TryGetDword(HKEY key, const wchar_t* name) noexcept {
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  // A longer value fails the query itself; a shorter one is caught by the size.
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    return std::nullopt;
  return data;
}

std::optional<std::wstring> TryGetString(HKEY key, const wchar_t* name) {
  std::optional<std::wstring> text = ReadText(key, name, REG_SZ, REG_EXPAND_SZ);
  // c_str() ends in a zero even where the stored value has none, so wcslen stays inside the text.
  if (text) text->resize(std::wcslen(text->c_str()));
  return text;
}

std::optional<std::vector<std::wstring>> TryGetMultiString(HKEY key, const wchar_t* name) {
  const std::optional<std::wstring> list = ReadText(key, name, REG_MULTI_SZ, REG_MULTI_SZ);
  if (!list) return std::nullopt;
  std::vector<std::wstring> strings;
  // For "a\0b\0\0" at goes 0, 2, 4, 5: it takes a and b and skips the empty end. The min lets a
  // last string without its zero run to the end of the list.
  for (size_t at = 0; at < list->size();) {
    const size_t end = std::min(list->find(L'\0', at), list->size());
    if (end > at) strings.push_back(list->substr(at, end - at));
    at = end + 1;
  }
  return strings;
}

LSTATUS SetDword(HKEY key, const wchar_t* name, DWORD value) noexcept {
  return SetBytes(key, name, REG_DWORD, &value, sizeof value);
}

LSTATUS SetString(HKEY key, const wchar_t* name, std::wstring_view value) {
  // A view need not end in a zero, so a copy supplies it; "ab" is stored as 6 bytes.
  const std::wstring text(value);
  return SetBytes(key, name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

LSTATUS SetMultiString(HKEY key, const wchar_t* name, const std::vector<std::wstring>& values) {
  std::wstring list;
  // An empty string would read as the end of the list, so it is left out: {"a", "", "b"} becomes
  // "a\0b\0\0", 10 bytes.
  for (const std::wstring& value : values)
    if (!value.empty()) list += value + L'\0';
  list += L'\0';
  return SetBytes(key, name, REG_MULTI_SZ, list.data(), list.size() * sizeof(wchar_t));
}

std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  DWORD count = 0, longest = 0;
  if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // Value names are at most 16383 characters; a key that grows meanwhile is read as far as it fits.
  std::wstring name(std::min<DWORD>(longest, 16383) + 1, L'\0');
  for (DWORD i = 0; i < count; ++i) {
    // length is the room on the way in and the name's length on the way out, so it is set anew
    // each time.
    DWORD length = static_cast<DWORD>(name.size());
    const LSTATUS status = ::RegEnumValueW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // A name that no longer fits gives ERROR_MORE_DATA and is skipped, while the loop goes on.
    if (status == ERROR_SUCCESS) names.emplace_back(name.data(), length);
  }
  return names;
}

bool DeleteValue(HKEY key, const wchar_t* name) noexcept {
  const LSTATUS status = ::RegDeleteValueW(key, name);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteTree(HKEY parent, const wchar_t* path) noexcept {
  const LSTATUS status = ::RegDeleteTreeW(parent, path);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  // Where only the key's contents went, the key itself.
  const LSTATUS key = ::RegDeleteKeyW(parent, path);
  // ERROR_FILE_NOT_FOUND is the expected result when the first call has already removed the key.
  return key == ERROR_SUCCESS || key == ERROR_FILE_NOT_FOUND;
}

}  // namespace sljy::win::platform::reg
