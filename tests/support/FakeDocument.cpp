/*
 * Plays a scriptable COM object for tests, answering late-bound calls from tables. A caller turns
 * a name into an id with GetIDsOfNames and passes the id to Invoke, which finds the name again
 * through names_. Reads are answered from properties_; writes are only logged as text in puts_, so
 * a later read does not see them.
 */
#include "support/FakeDocument.h"

#include <oleauto.h>

#include "browser/HtmlDocument.h"

namespace testing_support {

platform::ComPtr<FakeObject> FakeObject::Make(std::vector<IID> faces, bool customDoc) {
  return platform::ComPtr<FakeObject>::Attach(new FakeObject(std::move(faces), customDoc));
}

HRESULT FakeObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown, IDispatch and the listed faces all get the same IDispatch pointer, so only
  // IDispatch's methods can be called through a face.
  bool dual = ::IsEqualIID(riid, IID_IUnknown) || ::IsEqualIID(riid, IID_IDispatch);
  for (const IID& face : faces_) dual = dual || ::IsEqualIID(riid, face);
  if (dual) {
    *object = static_cast<IDispatch*>(this);
  } else if (customDoc_ && ::IsEqualIID(riid, browser::kIidCustomDoc)) {
    *object = static_cast<ICustomDoc*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG FakeObject::Release() {
  const LONG remaining = ::InterlockedDecrement(&references_);
  if (remaining == 0) delete this;
  return static_cast<ULONG>(remaining);
}

HRESULT FakeObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count != 1) return E_INVALIDARG;
  const std::wstring name = names[0];
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) {
      ids[0] = static_cast<DISPID>(i);
      return S_OK;
    }
  }
  // A new name gets an id rather than an error, so a missing property shows only at Invoke. From
  // an empty list, two different names get 0 and 1, and the first asked for again gives 0.
  names_.push_back(name);
  ids[0] = static_cast<DISPID>(names_.size() - 1);
  return S_OK;
}

HRESULT FakeObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO*, UINT*) {
  if (id < 0 || static_cast<size_t>(id) >= names_.size()) return DISP_E_MEMBERNOTFOUND;
  const std::wstring& name = names_[static_cast<size_t>(id)];
  if (flags & DISPATCH_PROPERTYPUT) {
    if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    const VARIANT& value = params->rgvarg[0];
    // The type is logged with the value: a VT_I4 of 5 becomes "I4:5", a null BSTR "BSTR:", and
    // other types "?".
    std::wstring text = L"?";
    if (value.vt == VT_I4) text = L"I4:" + std::to_wstring(value.lVal);
    if (value.vt == VT_BSTR) text = L"BSTR:" + std::wstring(value.bstrVal ? value.bstrVal : L"");
    puts_.emplace_back(name, text);
    return S_OK;
  }
  const auto found = properties_.find(name);
  if (found == properties_.end()) return DISP_E_MEMBERNOTFOUND;
  if (!result) return E_POINTER;
  ::VariantInit(result);
  if (const auto* text = std::get_if<std::wstring>(&found->second)) {
    result->vt = VT_BSTR;
    result->bstrVal = ::SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
  } else if (std::holds_alternative<NullText>(found->second)) {
    result->vt = VT_BSTR;
    result->bstrVal = nullptr;
  } else {
    const auto& object = std::get<platform::ComPtr<IDispatch>>(found->second);
    result->vt = VT_DISPATCH;
    result->pdispVal = object.get();
    // The caller's VariantClear releases this pointer, so it needs a reference besides the one
    // properties_ holds.
    if (result->pdispVal) result->pdispVal->AddRef();
  }
  return S_OK;
}

HRESULT FakeObject::SetUIHandler(IDocHostUIHandler* handler) {
  ++setUIHandlerCalls_;
  uiHandler_ = platform::ComPtr<IDocHostUIHandler>::Copy(handler);
  return S_OK;
}

}  // namespace testing_support
