// Receives the control's DWebBrowserEvents2 and passes the ones the wrapper publishes to its
// handlers.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>

#include "browser/ControlHost.h"
#include "platform/ComPtr.h"

namespace browser {

namespace detail {

class EventSink final : public IDispatch {
 public:
  static platform::ComPtr<EventSink> Create(ControlHost& owner);

  // The wrapper is going away: later events are dropped. The connection point may still hold us.
  void Detach() noexcept { owner_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) noexcept override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) noexcept override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) noexcept override;

 private:
  explicit EventSink(ControlHost& owner) noexcept : owner_(&owner) {}
  ~EventSink() = default;

  HRESULT BeforeNavigate2(const DISPPARAMS& params);
  HRESULT DocumentComplete(const DISPPARAMS& params);

  std::atomic<ULONG> references_{1};
  ControlHost* owner_;
};

}  // namespace detail
}  // namespace browser
