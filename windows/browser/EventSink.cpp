#include "windows/browser/EventSink.h"

#include <exdisp.h>
#include <exdispid.h>

#include "windows/ui/ErrorReport.h"

namespace sljy::win::browser::detail {

namespace {

// DISPPARAMS holds the arguments last first; position counts from the first.
const VARIANT* Argument(const DISPPARAMS& params, UINT position) noexcept {
  return position < params.cArgs ? &params.rgvarg[params.cArgs - 1 - position] : nullptr;
}

// The variant a by-reference variant points at, as the handlers' signatures promise.
const VARIANT& Referenced(const VARIANT* argument) noexcept {
  static const VARIANT empty{};
  if (!argument) return empty;
  if (V_VT(argument) == (VT_BYREF | VT_VARIANT))
    return V_VARIANTREF(argument) ? *V_VARIANTREF(argument) : empty;
  return *argument;
}

IDispatch* DispatchOf(const VARIANT* argument) noexcept {
  if (!argument) return nullptr;
  if (V_VT(argument) == VT_DISPATCH) return V_DISPATCH(argument);
  if (V_VT(argument) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(argument)) return *V_DISPATCHREF(argument);
  return nullptr;
}

}  // namespace

HRESULT EventSink::GetTypeInfoCount(UINT* count) noexcept {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                          UINT*) noexcept {
  // A handler may destroy the wrapper, which unadvises and releases us while we still run.
  const auto self = platform::ComPtr<EventSink>::Copy(this);
  if (!params) return E_INVALIDARG;
  // The handlers report their own errors; what fails around them (a copy of a handler) is only a
  // failure for the control, which goes on without the event.
  return platform::ComGuarded([&] {
    switch (id) {
      case DISPID_BEFORENAVIGATE2:
        return BeforeNavigate2(*params);
      case DISPID_DOCUMENTCOMPLETE:
        return DocumentComplete(*params);
      default:
        return S_OK;
    }
  });
}

HRESULT EventSink::BeforeNavigate2(const DISPPARAMS& params) {
  if (params.cArgs != 7) return DISP_E_BADPARAMCOUNT;
  const VARIANT* cancelArgument = Argument(params, 6);
  if (V_VT(cancelArgument) != (VT_BYREF | VT_BOOL) || !V_BOOLREF(cancelArgument)) return DISP_E_TYPEMISMATCH;
  if (!owner_ || !owner_->BeforeNavigate2Handler()) return S_OK;
  // Copies, so that the handler may destroy the wrapper and with it the originals.
  const TBeforeNavigate2Event handler = owner_->BeforeNavigate2Handler();
  ui::TObject* const sender = owner_->EventSender();
  bool cancel = *V_BOOLREF(cancelArgument) != VARIANT_FALSE;
  const HRESULT result = ui::Guarded([&] {
    handler(sender, DispatchOf(Argument(params, 0)), Referenced(Argument(params, 1)),
            Referenced(Argument(params, 2)), Referenced(Argument(params, 3)), Referenced(Argument(params, 4)),
            Referenced(Argument(params, 5)), cancel);
  })
                             ? S_OK
                             : E_UNEXPECTED;
  // By reference, like the handler's own bool: what it set before failing stands.
  *V_BOOLREF(cancelArgument) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
  return result;
}

HRESULT EventSink::DocumentComplete(const DISPPARAMS& params) {
  if (params.cArgs != 2) return DISP_E_BADPARAMCOUNT;
  if (!owner_ || !owner_->DocumentCompleteHandler()) return S_OK;
  const TDocumentCompleteEvent handler = owner_->DocumentCompleteHandler();
  ui::TObject* const sender = owner_->EventSender();
  return ui::Guarded(
             [&] { handler(sender, DispatchOf(Argument(params, 0)), Referenced(Argument(params, 1))); })
             ? S_OK
             : E_UNEXPECTED;
}

}  // namespace sljy::win::browser::detail
