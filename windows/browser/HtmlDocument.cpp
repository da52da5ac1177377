/*
 * Reads and writes properties of document objects by name through IDispatch. The getters go
 * through GetProperty, PutProperty goes straight to Invoke, and Invoke looks up the name's DISPID
 * and then makes the call. A null object or a failed read comes back as null or nothing, so one
 * getter's result can be fed to the next untested.
 */
#include "HtmlDocument.h"

#include <oleauto.h>

#include "windows/platform/Variant.h"

namespace sljy::win::browser {
namespace {

using platform::Variant;

HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, DISPPARAMS& params, VARIANT* result) {
  if (!object) return E_POINTER;
  // GetIDsOfNames takes non-const strings but only reads them.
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

// iid must name a dual interface: its table begins with IDispatch's methods, and only that makes
// it right to hold the pointer as IDispatch.
platform::ComPtr<IDispatch> QueryDual(IUnknown* object, REFIID iid) {
  platform::ComPtr<IDispatch> face;
  if (object) object->QueryInterface(iid, face.put_void());
  return face;
}

platform::ComPtr<IDispatch> GetObjectProperty(IDispatch* object, const wchar_t* name) {
  Variant value;
  if (FAILED(GetProperty(object, name, value.put()))) return nullptr;
  const VARIANT& v = value.get();
  if (v.vt == VT_DISPATCH) return platform::ComPtr<IDispatch>::Copy(v.pdispVal);
  // An object handed over as plain IUnknown is asked for its IDispatch; without one the result is
  // null.
  if (v.vt == VT_UNKNOWN && v.punkVal) return QueryDual(v.punkVal, IID_IDispatch);
  return nullptr;
}

std::optional<std::wstring> GetTextProperty(IDispatch* object, const wchar_t* name) {
  Variant value;
  if (FAILED(GetProperty(object, name, value.put()))) return std::nullopt;
  const VARIANT& v = value.get();
  // No conversion: a property holding the number 5 gives nothing, not "5".
  if (v.vt != VT_BSTR || !v.bstrVal) return std::nullopt;
  return std::wstring(v.bstrVal, ::SysStringLen(v.bstrVal));
}

std::optional<bool> GetBoolProperty(IDispatch* object, const wchar_t* name) {
  Variant value;
  if (FAILED(GetProperty(object, name, value.put()))) return std::nullopt;
  // A number converts too: 5 reads as true, 0 as false.
  Variant flag;
  if (FAILED(::VariantChangeType(flag.put(), value.ptr(), 0, VT_BOOL)) || flag.get().vt != VT_BOOL)
    return std::nullopt;
  return flag.get().boolVal != VARIANT_FALSE;
}

HRESULT PutProperty(IDispatch* object, const wchar_t* name, const VARIANT& value) {
  // A shallow copy, since DISPPARAMS wants a non-const argument. The caller still owns the
  // contents, so it is not cleared here.
  VARIANT argument = value;
  // IDispatch expects the new value of a property as an argument named DISPID_PROPERTYPUT, hence
  // one argument and one name.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &named, 1, 1};
  return Invoke(object, name, DISPATCH_PROPERTYPUT, params, nullptr);
}

}  // namespace sljy::win::browser
