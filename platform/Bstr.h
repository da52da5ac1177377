// An owner for a BSTR: the COM string a caller frees with SysFreeString.
#pragma once

#include <oleauto.h>

#include <new>
#include <string>

namespace platform {

class UniqueBstr {
 public:
  UniqueBstr() noexcept = default;
  explicit UniqueBstr(const std::wstring& text)
      : value_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!value_) throw std::bad_alloc();
  }
  explicit UniqueBstr(BSTR owned) noexcept : value_(owned) {}
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  ~UniqueBstr() { ::SysFreeString(value_); }
  BSTR get() const noexcept { return value_; }

  // For out-parameters: frees the current string first.
  BSTR* put() noexcept {
    ::SysFreeString(value_);
    value_ = nullptr;
    return &value_;
  }

  // The text, which may hold zeros; empty for a null string.
  std::wstring text() const { return value_ ? std::wstring(value_, ::SysStringLen(value_)) : std::wstring(); }

 private:
  BSTR value_ = nullptr;
};

}  // namespace platform
