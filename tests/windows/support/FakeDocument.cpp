/*
 * Answers late-bound calls from tables the test fills. GetIDsOfNames turns a name into a number,
 * and Invoke turns the number back into the name, then records a put or reads the property table.
 * A name gets its number on first sight, so asking for an unknown property succeeds and the miss
 * shows only at Invoke. Puts are kept apart from the properties: a value written is not what a
 * later get returns.
 */
#include "support/FakeDocument.h"

#include <oleauto.h>

#include "windows/browser/HtmlDocument.h"
#include "windows/platform/Variant.h"

namespace sljy::win::test_support {

HRESULT FakeObject::QueryOtherInterface(REFIID riid, void** object) noexcept {
  // A listed interface is answered with the IDispatch pointer, so only its IDispatch methods can
  // be called.
  for (const IID& face : faces_)
    if (::IsEqualIID(riid, face)) return Answer(static_cast<IDispatch*>(this), object);
  if (customDoc_ && ::IsEqualIID(riid, browser::kIidCustomDoc))
    return Answer(static_cast<ICustomDoc*>(this), object);
  if (!services_.empty() && ::IsEqualIID(riid, IID_IServiceProvider))
    return Answer(static_cast<IServiceProvider*>(this), object);
  return E_NOINTERFACE;
}

HRESULT FakeObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count != 1) return E_INVALIDARG;
  return platform::ComGuarded([&] {
    const std::wstring name = names[0];
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) {
        ids[0] = static_cast<DISPID>(i);
        return;
      }
    }
    // The list only grows, so a DISPID stays valid for the object's life: the first two names get
    // 0 and 1.
    names_.push_back(name);
    ids[0] = static_cast<DISPID>(names_.size() - 1);
  });
}

HRESULT FakeObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO*, UINT*) {
  if (id < 0 || static_cast<size_t>(id) >= names_.size()) return DISP_E_MEMBERNOTFOUND;
  return platform::ComGuarded([&] {
    const std::wstring& name = names_[static_cast<size_t>(id)];
    // A put needs no property of that name. Values other than VT_I4 and VT_BSTR are recorded as
    // "?".
    if (flags & DISPATCH_PROPERTYPUT) {
      if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      const VARIANT& value = params->rgvarg[0];
      std::wstring text = L"?";
      if (value.vt == VT_I4) text = L"I4:" + std::to_wstring(value.lVal);
      if (value.vt == VT_BSTR) text = L"BSTR:" + std::wstring(value.bstrVal ? value.bstrVal : L"");
      puts_.emplace_back(name, text);
      return S_OK;
    }
    const auto found = properties_.find(name);
    if (found == properties_.end()) return DISP_E_MEMBERNOTFOUND;
    if (!result) return E_POINTER;
    platform::Variant answer;
    if (const auto* text = std::get_if<std::wstring>(&found->second))
      answer = platform::Variant::Text(*text);
    else if (std::holds_alternative<NullText>(found->second))
      answer = platform::Variant::NullText();
    else
      answer = platform::Variant::Object(std::get<platform::ComPtr<IDispatch>>(found->second).get());
    *result = answer.release();
    return S_OK;
  });
}

HRESULT FakeObject::SetUIHandler(IDocHostUIHandler* handler) {
  // Counted whatever handler is passed, so a repeated call shows even when the handler stays the
  // same.
  ++setUIHandlerCalls_;
  uiHandler_ = platform::ComPtr<IDocHostUIHandler>::Copy(handler);
  return S_OK;
}

HRESULT FakeObject::QueryService(REFGUID service, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The first entry for a service wins, and its own QueryInterface decides about riid.
  for (const auto& [id, served] : services_)
    if (::IsEqualGUID(id, service)) return served->QueryInterface(riid, object);
  return E_NOINTERFACE;
}

}  // namespace sljy::win::test_support
