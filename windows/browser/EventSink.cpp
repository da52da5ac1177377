/*
 * Turns the browser control's late-bound event calls into calls of the wrapper's typed handlers.
 * Invoke picks a method by DISPID; that method checks the argument count, and the types of what it
 * writes back, before it looks for a handler, so a malformed call fails even when no handler is
 * set. It then copies handler and sender out of owner_, unpacks the arguments and runs the handler
 * under ui::Guarded, whose false result becomes E_UNEXPECTED. Answers such as a cancel go back
 * through the control's own by-reference arguments. Once Detach has cleared owner_, well-formed
 * events succeed and do nothing.
 */
#include "windows/browser/EventSink.h"

#include <exdisp.h>
#include <exdispid.h>

#include <optional>
#include <string>

#include "windows/ui/ErrorReport.h"

namespace sljy::win::browser::detail {

namespace {

// DISPPARAMS holds the arguments last first; position counts from the first.
const VARIANT* Argument(const DISPPARAMS& params, UINT position) noexcept {
  // With cArgs 7, position 0 is rgvarg[6] and position 6 is rgvarg[0]. A position past the end
  // gives null, which the readers below accept.
  return position < params.cArgs ? &params.rgvarg[params.cArgs - 1 - position] : nullptr;
}

// The variant a by-reference variant points at, as the handlers' signatures promise.
const VARIANT& Referenced(const VARIANT* argument) noexcept {
  // Static, because a reference to it is returned; a missing argument thus reads as VT_EMPTY.
  static const VARIANT empty{};
  if (!argument) return empty;
  if (V_VT(argument) == (VT_BYREF | VT_VARIANT))
    return V_VARIANTREF(argument) ? *V_VARIANTREF(argument) : empty;
  // A plain value, or a reference to a typed one, is passed on as it came.
  return *argument;
}

// Takes strings only, without converting: a number or a null BSTR gives empty text. SysStringLen
// rather than a search for the terminator keeps nulls inside the text.
std::wstring TextOf(const VARIANT* argument) {
  if (!argument) return {};
  if (V_VT(argument) == VT_BSTR && V_BSTR(argument))
    return std::wstring(V_BSTR(argument), ::SysStringLen(V_BSTR(argument)));
  if (V_VT(argument) == (VT_BYREF | VT_BSTR) && V_BSTRREF(argument) && *V_BSTRREF(argument))
    return std::wstring(*V_BSTRREF(argument), ::SysStringLen(*V_BSTRREF(argument)));
  return {};
}

// A number as the control passes it, by value or by reference; nothing for anything else.
std::optional<long> NumberOf(const VARIANT* argument) noexcept {
  if (!argument) return std::nullopt;
  VARIANT value;
  ::VariantInit(&value);
  // Follows references and converts, so the text "12" gives 12 and "abc" gives nothing. The result
  // is a plain VT_I4, which owns nothing, so value needs no VariantClear.
  if (FAILED(::VariantChangeType(&value, const_cast<VARIANT*>(argument), 0, VT_I4))) return std::nullopt;
  return V_I4(&value);
}

// The pointer is borrowed from the arguments, with no AddRef: a handler that keeps it beyond the
// event must take a reference itself.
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

// No names are needed: the control fires its events by the fixed DISPIDs that Invoke switches on.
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
      case DISPID_NEWWINDOW3:
        return NewWindow3(*params);
      case DISPID_WINDOWCLOSING:
        return WindowClosing(*params);
      case DISPID_TITLECHANGE:
        return TitleChange(*params);
      case DISPID_WINDOWSETWIDTH:
        // owner_ is tested here already, because the handler is fetched from it before
        // WindowSetSize runs.
        return owner_ ? WindowSetSize(*params, owner_->WindowSetWidthHandler()) : S_OK;
      case DISPID_WINDOWSETHEIGHT:
        return owner_ ? WindowSetSize(*params, owner_->WindowSetHeightHandler()) : S_OK;
      // Events the wrapper does not publish count as handled, so the control sees no error for
      // them.
      default:
        return S_OK;
    }
  });
}

// pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel.
HRESULT EventSink::BeforeNavigate2(const DISPPARAMS& params) {
  if (params.cArgs != 7) return DISP_E_BADPARAMCOUNT;
  // Not null: the count of 7 has just been checked, so position 6 exists.
  const VARIANT* cancelArgument = Argument(params, 6);
  if (V_VT(cancelArgument) != (VT_BYREF | VT_BOOL) || !V_BOOLREF(cancelArgument)) return DISP_E_TYPEMISMATCH;
  if (!owner_ || !owner_->BeforeNavigate2Handler()) return S_OK;
  // Copies, so that the handler may destroy the wrapper and with it the originals.
  const TBeforeNavigate2Event handler = owner_->BeforeNavigate2Handler();
  ui::TObject* const sender = owner_->EventSender();
  // Starts from the control's value, so a handler that leaves cancel alone changes nothing.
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

// pDisp, URL. Nothing is written back, so there are no by-reference types to check.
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

// ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl.
HRESULT EventSink::NewWindow3(const DISPPARAMS& params) {
  if (params.cArgs != 5) return DISP_E_BADPARAMCOUNT;
  const VARIANT* dispArgument = Argument(params, 0);
  const VARIANT* cancelArgument = Argument(params, 1);
  // Both are checked before the handler runs, since both may be written afterwards, when it is too
  // late to refuse the call.
  if (V_VT(dispArgument) != (VT_BYREF | VT_DISPATCH) || !V_DISPATCHREF(dispArgument) ||
      V_VT(cancelArgument) != (VT_BYREF | VT_BOOL) || !V_BOOLREF(cancelArgument))
    return DISP_E_TYPEMISMATCH;
  if (!owner_ || !owner_->NewWindow3Handler()) return S_OK;
  const TNewWindow3Event handler = owner_->NewWindow3Handler();
  ui::TObject* const sender = owner_->EventSender();
  bool cancel = *V_BOOLREF(cancelArgument) != VARIANT_FALSE;
  // The handler fills this local, not the control's slot, so the slot stays untouched until the
  // handler is known to have succeeded.
  IDispatch* handedOver = nullptr;
  // Flags that cannot be read as a number count as 0; they do not stop the event.
  const DWORD flags = static_cast<DWORD>(NumberOf(Argument(params, 2)).value_or(0));
  // A failure here refuses the new window whatever the handler left in cancel, unlike
  // BeforeNavigate2, where the handler's last value decides.
  const HRESULT result = ui::Guarded([&] {
    handler(sender, &handedOver, cancel, flags, TextOf(Argument(params, 3)), TextOf(Argument(params, 4)));
  })
                             ? S_OK
                             : E_UNEXPECTED;
  // The control takes the reference the handler handed over; one a failed handler left is dropped
  // with the window it would have shown in, and the page opens nothing.
  if (handedOver && result == S_OK) {
    // The slot owns one reference to what it holds; that one is given up before the pointer is
    // overwritten, or it would leak.
    if (*V_DISPATCHREF(dispArgument)) (*V_DISPATCHREF(dispArgument))->Release();
    *V_DISPATCHREF(dispArgument) = handedOver;
  } else if (handedOver) {
    handedOver->Release();
    cancel = true;
  }
  *V_BOOLREF(cancelArgument) = cancel || result != S_OK ? VARIANT_TRUE : VARIANT_FALSE;
  return result;
}

// IsChildWindow, Cancel.
HRESULT EventSink::WindowClosing(const DISPPARAMS& params) {
  if (params.cArgs != 2) return DISP_E_BADPARAMCOUNT;
  const VARIANT* cancelArgument = Argument(params, 1);
  if (V_VT(cancelArgument) != (VT_BYREF | VT_BOOL) || !V_BOOLREF(cancelArgument)) return DISP_E_TYPEMISMATCH;
  if (!owner_ || !owner_->WindowClosingHandler()) return S_OK;
  const TWindowClosingEvent handler = owner_->WindowClosingHandler();
  ui::TObject* const sender = owner_->EventSender();
  // Compared with 0 and not with 1, because a VT_BOOL true converts to -1. An unreadable argument
  // counts as false.
  const bool isChild = NumberOf(Argument(params, 0)).value_or(0) != 0;
  bool cancel = *V_BOOLREF(cancelArgument) != VARIANT_FALSE;
  // As in BeforeNavigate2, a cancel set before a failure is still written back.
  const HRESULT result = ui::Guarded([&] { handler(sender, isChild, cancel); }) ? S_OK : E_UNEXPECTED;
  *V_BOOLREF(cancelArgument) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
  return result;
}

HRESULT EventSink::TitleChange(const DISPPARAMS& params) {
  if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
  if (!owner_ || !owner_->TitleChangeHandler()) return S_OK;
  const TTitleChangeEvent handler = owner_->TitleChangeHandler();
  ui::TObject* const sender = owner_->EventSender();
  // Copied out of the BSTR, so the handler gets text that does not depend on the control's
  // argument.
  const std::wstring text = TextOf(Argument(params, 0));
  return ui::Guarded([&] { handler(sender, text); }) ? S_OK : E_UNEXPECTED;
}

// Serves width and height alike; Invoke chooses the handler. The value is checked first, so one
// that is no number is a type mismatch even where no handler is set.
HRESULT EventSink::WindowSetSize(const DISPPARAMS& params, const TWindowSetSizeEvent& handlerOfOwner) {
  if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
  const std::optional<long> value = NumberOf(Argument(params, 0));
  if (!value) return DISP_E_TYPEMISMATCH;
  if (!handlerOfOwner) return S_OK;
  // The parameter may refer to the wrapper's own handler, which goes if the wrapper is destroyed
  // during the call; the copy stays.
  const TWindowSetSizeEvent handler = handlerOfOwner;
  ui::TObject* const sender = owner_->EventSender();
  return ui::Guarded([&] { handler(sender, *value); }) ? S_OK : E_UNEXPECTED;
}

}  // namespace sljy::win::browser::detail
