// Owners for the automation types that cross COM: a BSTR and a VARIANT, each freed by its owner.
#pragma once

#include <oleauto.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace sljy::win::platform {

class UniqueBstr {
 public:
  UniqueBstr() noexcept = default;
  // A copy of the text; throws std::bad_alloc when the system has no memory for it.
  explicit UniqueBstr(std::wstring_view text)
      : value_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!value_) throw std::bad_alloc();
  }
  // Takes over a string the caller owns, such as one a property getter returned.
  static UniqueBstr Attach(BSTR owned) noexcept {
    UniqueBstr s;
    s.value_ = owned;
    return s;
  }
  UniqueBstr(UniqueBstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  UniqueBstr& operator=(UniqueBstr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.value_, nullptr));
    return *this;
  }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  ~UniqueBstr() { reset(); }

  BSTR get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != nullptr; }
  std::wstring_view view() const noexcept { return {value_ ? value_ : L"", ::SysStringLen(value_)}; }
  // The text, which may hold zeros; empty for a null string.
  std::wstring text() const { return std::wstring(view()); }
  void reset(BSTR value = nullptr) noexcept { ::SysFreeString(std::exchange(value_, value)); }
  BSTR* put() noexcept {
    reset();
    return &value_;
  }
  [[nodiscard]] BSTR release() noexcept { return std::exchange(value_, nullptr); }

 private:
  BSTR value_ = nullptr;
};

class Variant {
 public:
  Variant() noexcept { ::VariantInit(&value_); }
  static Variant Int32(LONG number) noexcept {
    Variant v;
    v.value_.vt = VT_I4;
    v.value_.lVal = number;
    return v;
  }
  static Variant Text(std::wstring_view text) {
    Variant v;
    v.value_.bstrVal = UniqueBstr(text).release();
    v.value_.vt = VT_BSTR;
    return v;
  }
  // A string that is null: what a text property that was never set answers.
  static Variant NullText() noexcept {
    Variant v;
    v.value_.vt = VT_BSTR;
    v.value_.bstrVal = nullptr;
    return v;
  }
  // Holds a reference of its own to the object, which may be null.
  static Variant Object(IDispatch* object) noexcept {
    Variant v;
    if (object) object->AddRef();
    v.value_.vt = VT_DISPATCH;
    v.value_.pdispVal = object;
    return v;
  }
  static Variant Bool(bool on) noexcept {
    Variant v;
    v.value_.vt = VT_BOOL;
    v.value_.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  Variant(Variant&& other) noexcept : value_(other.value_) { ::VariantInit(&other.value_); }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      ::VariantClear(&value_);
      value_ = other.value_;
      ::VariantInit(&other.value_);
    }
    return *this;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { ::VariantClear(&value_); }

  const VARIANT& get() const noexcept { return value_; }
  VARIANT* ptr() noexcept { return &value_; }
  // Out-parameter: clears what is held first.
  VARIANT* put() noexcept {
    ::VariantClear(&value_);
    return &value_;
  }
  // Hands the value to a caller that frees it, such as a COM method's result; this is left empty.
  [[nodiscard]] VARIANT release() noexcept {
    const VARIANT value = value_;
    ::VariantInit(&value_);
    return value;
  }

 private:
  VARIANT value_;
};

// The value as text, converted the way automation converts (a number becomes its digits); empty when
// it has no text form.
inline std::wstring VariantText(const VARIANT& value) {
  if (value.vt == VT_BSTR)
    return value.bstrVal ? std::wstring(value.bstrVal, ::SysStringLen(value.bstrVal)) : L"";
  Variant text;
  if (FAILED(::VariantChangeType(text.put(), const_cast<VARIANT*>(&value), 0, VT_BSTR)) ||
      text.get().vt != VT_BSTR || !text.get().bstrVal)
    return L"";
  return std::wstring(text.get().bstrVal, ::SysStringLen(text.get().bstrVal));
}

}  // namespace sljy::win::platform
