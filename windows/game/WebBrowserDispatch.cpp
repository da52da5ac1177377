/*
 * Serves the browser as both script object and UI handler. The page obtains the object through
 * GetExternal, turns a method name into an identifier with GetIDsOfNames, and Invoke maps that
 * identifier to one of the window's actions. Most UI-handler methods answer E_NOTIMPL, which
 * leaves the matter to the browser.
 */
#include "WebBrowserDispatch.h"

#include "windows/browser/HostInfo.h"
#include "windows/ui/ErrorReport.h"

namespace sljy::win::game {

HRESULT WebBrowserDispatch::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Only the first name is looked up; IDispatch uses any further ones for argument names, and these
// get no identifier.
HRESULT WebBrowserDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Any other name gets a success with its identifier left alone, so the page sees no error.
  if (!names || !ids || count == 0 || !names[0]) return S_OK;
  if (const auto id = core::ScriptNameId(std::wstring_view(names[0]))) ids[0] = *id;
  return S_OK;
}

HRESULT WebBrowserDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  ui::Guarded([this, id] {
    // The lock keeps the actions alive until the call ends, even if the one being run makes the
    // window drop them.
    const auto actions = actions_.lock();
    if (!actions) return;
    switch (core::ScriptActionOf(id)) {
      case core::ScriptAction::HideCloseButton:
        if (actions->hideCloseButton) actions->hideCloseButton();
        break;
      case core::ScriptAction::ShowCloseButton:
        if (actions->showCloseButton) actions->showCloseButton();
        break;
      case core::ScriptAction::None:
        break;
    }
  });
  return S_OK;
}

// S_OK would tell the browser that the host has shown a menu itself, and its own would not appear.
HRESULT WebBrowserDispatch::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::GetHostInfo(DOCHOSTUIINFO* info) { return browser::AnswerHostInfo(info); }
HRESULT WebBrowserDispatch::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*) {
  return E_NOTIMPL;
}
HRESULT WebBrowserDispatch::HideUI() { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::UpdateUI() { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::GetDropTarget(IDropTarget*, IDropTarget**) { return E_NOTIMPL; }

// Hands out this same object with a reference that the caller must release. When withheld, the
// pointer is still nulled, as COM expects of a failed call.
HRESULT WebBrowserDispatch::GetExternal(IDispatch** external) {
  if (!external) return E_POINTER;
  if (external_ == External::Withheld) {
    *external = nullptr;
    return E_NOTIMPL;
  }
  *external = platform::ComPtr<IDispatch>::Copy(this).detach();
  return S_OK;
}

HRESULT WebBrowserDispatch::TranslateUrl(DWORD, LPWSTR, LPWSTR*) { return E_NOTIMPL; }
HRESULT WebBrowserDispatch::FilterDataObject(IDataObject*, IDataObject**) { return E_NOTIMPL; }

}  // namespace sljy::win::game
