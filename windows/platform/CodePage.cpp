/*
 * Converts counted text in two calls, measuring and then filling, so zeros inside the text
 * survive, unlike a conversion that stops at a terminator.
 */
#include "CodePage.h"

#include <windows.h>

#include <climits>

namespace sljy::win::platform {

std::string WideToAnsi(std::wstring_view text) {
  // The system call takes an int length and fails on 0, so both cases leave before the cast.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int needed = ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string result(static_cast<size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), needed, nullptr, nullptr);
  return result;
}

std::wstring AnsiToWide(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  // An explicit length adds no terminator to the count: "abc" gives exactly 3 characters.
  std::wstring result(static_cast<size_t>(needed), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), needed);
  return result;
}

}  // namespace sljy::win::platform
