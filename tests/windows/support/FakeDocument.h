// Stand-ins for the browser's document objects, which Wine cannot make here (it has no HTML
// engine). An object answers IDispatch by property name, the dual interfaces it is told to, and
// ICustomDoc when asked to be a document; it records what was written to it. Given services, it
// answers IServiceProvider as a frame's window does: the frame's own browser for SID_SWebBrowserApp.
#pragma once

#include <windows.h>
#include <mshtmhst.h>

#include <servprov.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "windows/platform/ComObject.h"
#include "windows/platform/ComPtr.h"

namespace sljy::win::test_support {

class FakeObject final : public platform::ComObject<IDispatch, platform::ComUnlisted<ICustomDoc>,
                                                    platform::ComUnlisted<IServiceProvider>> {
 public:
  struct NullText {};
  using Value = std::variant<std::wstring, NullText, platform::ComPtr<IDispatch>>;

  static platform::ComPtr<FakeObject> Make(std::vector<IID> faces, bool customDoc = false) {
    return platform::MakeComObject<FakeObject>(std::move(faces), customDoc);
  }
  FakeObject(std::vector<IID> faces, bool customDoc) : faces_(std::move(faces)), customDoc_(customDoc) {}

  void Set(const std::wstring& name, Value value) { properties_[name] = std::move(value); }
  // QueryService for `service` hands out the object's face that is asked for.
  void Serve(const GUID& service, platform::ComPtr<IUnknown> object) {
    services_.emplace_back(service, std::move(object));
  }

  // What was put, in order: name and the value as text ("I4:0", "BSTR:no").
  const std::vector<std::pair<std::wstring, std::wstring>>& Puts() const noexcept { return puts_; }
  IDocHostUIHandler* UIHandler() const noexcept { return uiHandler_.get(); }
  int SetUIHandlerCalls() const noexcept { return setUIHandlerCalls_; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

  HRESULT STDMETHODCALLTYPE SetUIHandler(IDocHostUIHandler* handler) override;

  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID riid, void** object) override;

 private:
  ~FakeObject() override = default;
  // The dual interfaces it was told to answer, with its IDispatch face; ICustomDoc when a document.
  HRESULT QueryOtherInterface(REFIID riid, void** object) noexcept override;

  std::vector<IID> faces_;
  bool customDoc_;
  std::vector<std::wstring> names_;  // a name's DISPID is its index here
  std::map<std::wstring, Value> properties_;
  std::vector<std::pair<std::wstring, std::wstring>> puts_;
  std::vector<std::pair<GUID, platform::ComPtr<IUnknown>>> services_;
  platform::ComPtr<IDocHostUIHandler> uiHandler_;
  int setUIHandlerCalls_ = 0;
};

}  // namespace sljy::win::test_support
