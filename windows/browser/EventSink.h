// Receives the control's DWebBrowserEvents2 and passes the ones the wrapper publishes to its
// handlers.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <exdisp.h>

#include "windows/browser/ControlHost.h"
#include "windows/platform/ComObject.h"

namespace sljy::win::browser {

namespace detail {

// Answers the events interface with its IDispatch face, as a connection point asks for it.
class EventSink final : public platform::ComObject<platform::ComInterface<IDispatch, DWebBrowserEvents2>> {
 public:
  explicit EventSink(ControlHost& owner) noexcept : owner_(&owner) {}

  // The wrapper is going away: later events are dropped. The connection point may still hold us.
  void Detach() noexcept { owner_ = nullptr; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) noexcept override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) noexcept override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) noexcept override;

 private:
  ~EventSink() override = default;

  HRESULT BeforeNavigate2(const DISPPARAMS& params);
  HRESULT DocumentComplete(const DISPPARAMS& params);
  HRESULT NewWindow3(const DISPPARAMS& params);
  HRESULT WindowClosing(const DISPPARAMS& params);
  HRESULT TitleChange(const DISPPARAMS& params);
  HRESULT WindowSetSize(const DISPPARAMS& params, const TWindowSetSizeEvent& handler);

  ControlHost* owner_;
};

}  // namespace detail
}  // namespace sljy::win::browser
