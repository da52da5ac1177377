/*
 * Keeps an exception's wide message and makes its UTF-8 copy once, at construction.
 */
#include "Error.h"

#include <windows.h>

#include <climits>

namespace sljy::win::platform {

Error::Error(std::wstring message) : message_(std::move(message)) {
  // what() stays empty here; the limit keeps the length and its UTF-8 size, up to three bytes a
  // unit, within int.
  if (message_.empty() || message_.size() > INT_MAX / 4) return;
  const int length = static_cast<int>(message_.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, message_.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  narrow_.resize(static_cast<size_t>(needed));
  ::WideCharToMultiByte(CP_UTF8, 0, message_.data(), length, narrow_.data(), needed, nullptr, nullptr);
}

}  // namespace sljy::win::platform
