// The container side of the browser control: one COM object with one reference count, and one site
// object per OLE interface the control asks for.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <mshtmhst.h>

#include "windows/browser/ControlHost.h"
#include "windows/platform/ComObject.h"

namespace sljy::win::browser {

namespace detail {

class OleContainer;

// The IUnknown of every site is the container's, so that they all share one identity and count.
template <typename Interface>
class ContainerPart : public Interface {
 public:
  explicit ContainerPart(OleContainer& container) noexcept : container_(container) {}
  ContainerPart(const ContainerPart&) = delete;
  ContainerPart& operator=(const ContainerPart&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

 protected:
  OleContainer& container_;
};

class ClientSite final : public ContainerPart<IOleClientSite> {
 public:
  using ContainerPart::ContainerPart;
  HRESULT STDMETHODCALLTYPE SaveObject() noexcept override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) noexcept override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) noexcept override;
  HRESULT STDMETHODCALLTYPE ShowObject() noexcept override;
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) noexcept override;
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() noexcept override;
};

class InPlaceSite final : public ContainerPart<IOleInPlaceSite> {
 public:
  using ContainerPart::ContainerPart;
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) noexcept override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enterMode) noexcept override;
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() noexcept override;
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() noexcept override;
  HRESULT STDMETHODCALLTYPE OnUIActivate() noexcept override;
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             RECT* position, RECT* clip,
                                             OLEINPLACEFRAMEINFO* frameInfo) noexcept override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) noexcept override;
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) noexcept override;
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() noexcept override;
  HRESULT STDMETHODCALLTYPE DiscardUndoState() noexcept override;
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() noexcept override;
  HRESULT STDMETHODCALLTYPE OnPosRectChange(const RECT* position) noexcept override;
};

// The frame has no menus, tool bars or accelerators of its own to share with the control.
class InPlaceFrame final : public ContainerPart<IOleInPlaceFrame> {
 public:
  using ContainerPart::ContainerPart;
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) noexcept override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enterMode) noexcept override;
  HRESULT STDMETHODCALLTYPE GetBorder(RECT* border) noexcept override;
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(const BORDERWIDTHS* widths) noexcept override;
  HRESULT STDMETHODCALLTYPE SetBorderSpace(const BORDERWIDTHS* widths) noexcept override;
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object,
                                            LPCOLESTR name) noexcept override;
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU shared, OLEMENUGROUPWIDTHS* widths) noexcept override;
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU shared, HOLEMENU descriptor, HWND object) noexcept override;
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU shared) noexcept override;
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) noexcept override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) noexcept override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* msg, WORD id) noexcept override;
};

// Asks the page to scale with the screen's DPI; everything else is left to the control's own
// handling, as without a handler.
class DocHostUiHandler final : public ContainerPart<IDocHostUIHandler> {
 public:
  using ContainerPart::ContainerPart;
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown* target,
                                            IDispatch* reserved) noexcept override;
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) noexcept override;
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* command,
                                   IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) noexcept override;
  HRESULT STDMETHODCALLTYPE HideUI() noexcept override;
  HRESULT STDMETHODCALLTYPE UpdateUI() noexcept override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) noexcept override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) noexcept override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) noexcept override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                         BOOL frameWindow) noexcept override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg, const GUID* group, DWORD id) noexcept override;
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) noexcept override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* drop, IDropTarget** replacement) noexcept override;
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) noexcept override;
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD reserved, LPWSTR url, LPWSTR* translated) noexcept override;
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* data, IDataObject** filtered) noexcept override;
};

// Its own face is IUnknown only; the sites are parts, found through QueryOtherInterface.
class OleContainer final : public platform::ComObject<IUnknown> {
 public:
  OleContainer(ControlHost& owner, HWND parent) noexcept : owner_(&owner), parent_(parent) {}

  IOleClientSite* Site() noexcept { return &clientSite_; }

  // The wrapper is going away; the control may still hold a site, and from now on every call that
  // needs the wrapper fails.
  void Detach() noexcept { owner_ = nullptr; }

 private:
  friend class InPlaceSite;
  friend class InPlaceFrame;

  ~OleContainer() override = default;
  HRESULT QueryOtherInterface(REFIID iid, void** object) noexcept override;

  ControlHost* owner_;
  HWND parent_;
  ClientSite clientSite_{*this};
  InPlaceSite inPlaceSite_{*this};
  InPlaceFrame frame_{*this};
  DocHostUiHandler uiHandler_{*this};
};

}  // namespace detail
}  // namespace sljy::win::browser
