/*
 * Every read or write goes through Invoke, which looks the name up afresh and then calls the
 * member, so no DISPID is kept between calls. The readers take the result in a self-clearing
 * VARIANT and copy out what they return. They report failure as null or nullopt, while PutProperty
 * returns the HRESULT itself.
 */
#include "HtmlDocument.h"

#include <oleauto.h>

namespace browser {
namespace {

// Clears a VARIANT on every path.
struct Variant : VARIANT {
  Variant() { ::VariantInit(this); }
  ~Variant() { ::VariantClear(this); }
  // A bitwise copy would make two destructors free the same string or release the same object.
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

// A null object gives E_POINTER, so a failed lookup can be passed straight into the next one, as
// EditingText does.
HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, DISPPARAMS& params, VARIANT* result) {
  if (!object) return E_POINTER;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

HRESULT GetProperty(IDispatch* object, const wchar_t* name, VARIANT* result) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return Invoke(object, name, DISPATCH_PROPERTYGET, none, result);
}

}  // namespace

platform::ComPtr<IDispatch> QueryDual(IUnknown* object, REFIID iid) {
  platform::ComPtr<IDispatch> face;
  if (object) object->QueryInterface(iid, face.put_void());
  return face;
}

platform::ComPtr<IDispatch> GetObjectProperty(IDispatch* object, const wchar_t* name) {
  Variant value;
  if (FAILED(GetProperty(object, name, &value))) return nullptr;
  // The VARIANT drops its reference on return, so the result needs its own.
  if (value.vt == VT_DISPATCH) return platform::ComPtr<IDispatch>::Copy(value.pdispVal);
  if (value.vt == VT_UNKNOWN && value.punkVal) return QueryDual(value.punkVal, IID_IDispatch);
  return nullptr;
}

std::optional<std::wstring> GetTextProperty(IDispatch* object, const wchar_t* name) {
  Variant value;
  if (FAILED(GetProperty(object, name, &value)) || value.vt != VT_BSTR || !value.bstrVal) return std::nullopt;
  // The stored length keeps any embedded null characters.
  return std::wstring(value.bstrVal, ::SysStringLen(value.bstrVal));
}

std::optional<bool> GetBoolProperty(IDispatch* object, const wchar_t* name) {
  Variant value;
  if (FAILED(GetProperty(object, name, &value))) return std::nullopt;
  Variant flag;
  // Coercion lets a numeric 1 read as true; VT_NULL does not convert and gives nullopt.
  if (FAILED(::VariantChangeType(&flag, &value, 0, VT_BOOL))) return std::nullopt;
  return flag.boolVal != VARIANT_FALSE;
}

HRESULT PutProperty(IDispatch* object, const wchar_t* name, const VARIANT& value) {
  // A plain VARIANT, not Variant: this shallow copy must not free what the caller still owns.
  VARIANT argument = value;
  // IDispatch requires the new value of a property put to be named DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &named, 1, 1};
  return Invoke(object, name, DISPATCH_PROPERTYPUT, params, nullptr);
}

std::wstring VariantText(const VARIANT& value) {
  if (value.vt == VT_BSTR)
    return value.bstrVal ? std::wstring(value.bstrVal, ::SysStringLen(value.bstrVal)) : L"";
  // A number such as 42 becomes "42"; what cannot convert, VT_NULL included, becomes empty text.
  Variant text;
  if (FAILED(::VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)) || !text.bstrVal)
    return {};
  return std::wstring(text.bstrVal, ::SysStringLen(text.bstrVal));
}

}  // namespace browser
