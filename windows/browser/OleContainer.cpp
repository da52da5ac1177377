/*
 * Gives the browser control the host side of OLE: just enough to sit in a window and draw there.
 * The control starts from the client site and reaches the other sites through QueryInterface,
 * which each site passes to the container; the frame also comes from GetWindowContext. Site and
 * frame answer from the container's owner_ and parent_ at the moment of the call, so after Detach
 * their window and position calls fail. The rest are fixed answers that decline a service or
 * accept a notice without acting on it.
 */
#include "windows/browser/OleContainer.h"

#include "windows/browser/HostInfo.h"

namespace sljy::win::browser::detail {

// These three bodies stand here because they need the complete OleContainer, which is only
// declared where the header defines the template.
template <typename Interface>
HRESULT ContainerPart<Interface>::QueryInterface(REFIID iid, void** object) noexcept {
  return container_.QueryInterface(iid, object);
}

// A reference to one site holds the whole container, and with it the other sites.
template <typename Interface>
ULONG ContainerPart<Interface>::AddRef() noexcept {
  return container_.AddRef();
}

// The last release may destroy the container and this part inside it, so nothing here may touch a
// member afterwards.
template <typename Interface>
ULONG ContainerPart<Interface>::Release() noexcept {
  return container_.Release();
}

// Each cast picks the base whose method table matches the interface asked for; the sites are
// separate members at different addresses, so the container's own pointer would not do.
HRESULT OleContainer::QueryOtherInterface(REFIID iid, void** object) noexcept {
  if (iid == IID_IOleClientSite) return Answer(static_cast<IOleClientSite*>(&clientSite_), object);
  // IOleWindow is a base of both the in-place site and the frame; the site answers for it,
  // whichever part was asked.
  if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
    return Answer(static_cast<IOleInPlaceSite*>(&inPlaceSite_), object);
  // IOleInPlaceFrame derives from IOleInPlaceUIWindow, so one object serves both.
  if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
    return Answer(static_cast<IOleInPlaceFrame*>(&frame_), object);
  if (iid == IID_IDocHostUIHandler) return Answer(static_cast<IDocHostUIHandler*>(&uiHandler_), object);
  return E_NOINTERFACE;
}

// IOleClientSite: the control is never saved and lives in no compound document.

HRESULT ClientSite::SaveObject() noexcept { return E_NOTIMPL; }

HRESULT ClientSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) noexcept {
  // The out pointer is cleared even on failure, so the caller is left with no stray value to
  // release.
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT ClientSite::GetContainer(IOleContainer** container) noexcept {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT ClientSite::ShowObject() noexcept { return S_OK; }
HRESULT ClientSite::OnShowWindow(BOOL) noexcept { return S_OK; }
HRESULT ClientSite::RequestNewObjectLayout() noexcept { return E_NOTIMPL; }

// IOleInPlaceSite

HRESULT InPlaceSite::GetWindow(HWND* window) noexcept {
  if (!window) return E_POINTER;
  *window = container_.owner_ ? container_.parent_ : nullptr;
  // After Detach the window is reported as null with an error, although parent_ still holds its
  // handle.
  return container_.owner_ ? S_OK : E_UNEXPECTED;
}

HRESULT InPlaceSite::ContextSensitiveHelp(BOOL) noexcept { return E_NOTIMPL; }
// S_FALSE is a refusal, not an error: a detached container lets no control activate in place.
HRESULT InPlaceSite::CanInPlaceActivate() noexcept { return container_.owner_ ? S_OK : S_FALSE; }
HRESULT InPlaceSite::OnInPlaceActivate() noexcept { return S_OK; }
HRESULT InPlaceSite::OnUIActivate() noexcept { return S_OK; }

HRESULT InPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                      RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) noexcept {
  // Cleared before the checks, so that each early return leaves null pointers. document stays null
  // on success too, which tells the control that its document window is the frame window.
  if (frame) *frame = nullptr;
  if (document) *document = nullptr;
  if (!frame || !document || !position || !clip || !frameInfo) return E_POINTER;
  const ControlHost* owner = container_.owner_;
  // Tested before the first output is filled. The frame pointer then carries its own reference,
  // which detach passes to the caller to release; the clip equals the position, so the full
  // rectangle is visible.
  if (!owner) return E_UNEXPECTED;
  *frame = platform::ComPtr<IOleInPlaceFrame>::Copy(&container_.frame_).detach();
  *position = owner->ControlBounds();
  *clip = *position;
  frameInfo->fMDIApp = FALSE;
  frameInfo->hwndFrame = container_.parent_;
  // No accelerator table, hence a count of 0.
  frameInfo->haccel = nullptr;
  frameInfo->cAccelEntries = 0;
  return S_OK;
}

HRESULT InPlaceSite::Scroll(SIZE) noexcept { return S_FALSE; }
HRESULT InPlaceSite::OnUIDeactivate(BOOL) noexcept { return S_OK; }
HRESULT InPlaceSite::OnInPlaceDeactivate() noexcept { return S_OK; }
HRESULT InPlaceSite::DiscardUndoState() noexcept { return S_OK; }
HRESULT InPlaceSite::DeactivateAndUndo() noexcept { return S_OK; }

// The control's request for a new rectangle. Nothing is moved here; the wrapper's MoveControl gets
// the rectangle as it came.
HRESULT InPlaceSite::OnPosRectChange(const RECT* position) noexcept {
  if (!position) return E_POINTER;
  ControlHost* owner = container_.owner_;
  if (!owner) return E_UNEXPECTED;
  owner->MoveControl(*position);
  return S_OK;
}

// IOleInPlaceFrame

HRESULT InPlaceFrame::GetWindow(HWND* window) noexcept {
  // Gives the same window as InPlaceSite::GetWindow, under the same condition, so site and frame
  // agree.
  if (!window) return E_POINTER;
  *window = container_.owner_ ? container_.parent_ : nullptr;
  return container_.owner_ ? S_OK : E_UNEXPECTED;
}

HRESULT InPlaceFrame::ContextSensitiveHelp(BOOL) noexcept { return E_NOTIMPL; }
// The frame has no room to lend along its edges: this call and the next refuse it, and
// SetBorderSpace rejects whatever is set.
HRESULT InPlaceFrame::GetBorder(RECT*) noexcept { return INPLACE_E_NOTOOLSPACE; }
HRESULT InPlaceFrame::RequestBorderSpace(const BORDERWIDTHS*) noexcept { return INPLACE_E_NOTOOLSPACE; }
HRESULT InPlaceFrame::SetBorderSpace(const BORDERWIDTHS*) noexcept { return OLE_E_INVALIDRECT; }
// Accepted but not kept: the frame holds no pointer to the active object.
HRESULT InPlaceFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) noexcept { return S_OK; }
HRESULT InPlaceFrame::InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) noexcept { return E_NOTIMPL; }
HRESULT InPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) noexcept { return S_OK; }
HRESULT InPlaceFrame::RemoveMenus(HMENU) noexcept { return E_NOTIMPL; }
HRESULT InPlaceFrame::SetStatusText(LPCOLESTR) noexcept { return S_OK; }
HRESULT InPlaceFrame::EnableModeless(BOOL) noexcept { return S_OK; }
// Keys are the window's own business: the control gets none through the frame.
HRESULT InPlaceFrame::TranslateAccelerator(MSG*, WORD) noexcept { return S_FALSE; }

// Without a DPI-aware host, the control draws pages at 96 DPI and the system stretches them.
HRESULT DocHostUiHandler::GetHostInfo(DOCHOSTUIINFO* info) noexcept { return AnswerHostInfo(info); }
// E_NOTIMPL: the control does what it does without a handler.
HRESULT DocHostUiHandler::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) noexcept { return E_NOTIMPL; }
// From here to the end, E_NOTIMPL leaves the matter to the control; the methods with an out
// pointer that is set also null it.
HRESULT DocHostUiHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                 IOleInPlaceUIWindow*) noexcept {
  return E_NOTIMPL;
}
HRESULT DocHostUiHandler::HideUI() noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::UpdateUI() noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::EnableModeless(BOOL) noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::OnDocWindowActivate(BOOL) noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::OnFrameWindowActivate(BOOL) noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD) noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::GetOptionKeyPath(LPOLESTR*, DWORD) noexcept { return E_NOTIMPL; }
HRESULT DocHostUiHandler::GetDropTarget(IDropTarget*, IDropTarget**) noexcept { return E_NOTIMPL; }
// Null means that scripts find no host object behind window.external.
HRESULT DocHostUiHandler::GetExternal(IDispatch** external) noexcept {
  if (external) *external = nullptr;
  return E_NOTIMPL;
}
// No replacement address is given, so the control goes on with the one it had.
HRESULT DocHostUiHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) noexcept {
  if (translated) *translated = nullptr;
  return E_NOTIMPL;
}
HRESULT DocHostUiHandler::FilterDataObject(IDataObject*, IDataObject** filtered) noexcept {
  if (filtered) *filtered = nullptr;
  return E_NOTIMPL;
}

}  // namespace sljy::win::browser::detail
