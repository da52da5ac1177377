/*
 * Both conversions call the system twice, to measure and then to fill, and return empty text when
 * measuring or allocating the buffer fails.
 */
#include "windows/platform/AnsiText.h"

#include <windows.h>

#include <new>

namespace sljy::win::platform {

std::string UnicodeToAnsi(const wchar_t* text) {
  // With length -1 the count includes the terminating zero: "abc" needs 4 bytes.
  const int needed = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string buffer;
  try {
    buffer.assign(static_cast<size_t>(needed), '\0');
  } catch (const std::bad_alloc&) {
    return {};
  }
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(), needed, nullptr, nullptr);
  buffer[static_cast<size_t>(needed) - 1] = '\0';
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::wstring AnsiToUnicode(const char* bytes, int length) {
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring buffer;
  try {
    // The extra element guarantees a zero even when counted input has none; otherwise find could
    // return npos and resize would throw.
    buffer.assign(static_cast<size_t>(needed) + 1, L'\0');
  } catch (const std::bad_alloc&) {
    return {};
  }
  ::MultiByteToWideChar(CP_ACP, 0, bytes, length, buffer.data(), needed);
  buffer[static_cast<size_t>(needed)] = L'\0';
  if (buffer[0] == 0xFEFF) buffer.erase(0, 1);
  buffer.resize(buffer.find(L'\0'));
  return buffer;
}

}  // namespace sljy::win::platform
