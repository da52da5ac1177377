// The game page's UI handler and its window.external: the page can hide and show the game
// window's close button through it, and the browser keeps its own menus, keys and settings.
#pragma once

#include <windows.h>
#include <mshtmhst.h>

#include <functional>
#include <memory>

#include "core/ScriptBridge.h"
#include "windows/platform/ComObject.h"

namespace sljy::win::game {

// What the page's script may ask of its window.
struct ScriptActions {
  std::function<void()> hideCloseButton;
  std::function<void()> showCloseButton;
};

// Only IUnknown and IDispatch are answered, with the IDispatch face: the UI-handler face is handed to
// the document directly and is not to be found by asking.
class WebBrowserDispatch final
    : public platform::ComObject<IDispatch, platform::ComUnlisted<IDocHostUIHandler>> {
 public:
  static constexpr DISPID kHideCloseButton = core::kHideCloseBtnId;
  static constexpr DISPID kShowCloseButton = core::kShowCloseBtnId;

  // Whether the page gets this object as its window.external: only a page of the portal's may call
  // the window; any other page keeps the browser's own.
  enum class External { Offered, Withheld };

  // Made with platform::MakeComObject. Script calls reach the actions while their window lives, and
  // do nothing afterwards.
  explicit WebBrowserDispatch(std::weak_ptr<const ScriptActions> actions, External external = External::Offered)
      : actions_(std::move(actions)), external_(external) {
    ::InterlockedIncrement(&live_);
  }

  // IDispatch: window.external.hideCloseBtn() and showCloseBtn().
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // IDocHostUIHandler: nothing of the host's own but the external object, where it is offered.
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown* target,
                                            IDispatch* object) override;
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                                   IOleInPlaceFrame* frame, IOleInPlaceUIWindow* window) override;
  HRESULT STDMETHODCALLTYPE HideUI() override;
  HRESULT STDMETHODCALLTYPE UpdateUI() override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                         BOOL frameWindow) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) override;
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* target, IDropTarget** replacement) override;
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD translate, LPWSTR in, LPWSTR* out) override;
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* object, IDataObject** replacement) override;

  // How many are alive: pages hold them, and none may outlive its last reference.
  static LONG LiveObjects() noexcept { return live_; }

 private:
  ~WebBrowserDispatch() override { ::InterlockedDecrement(&live_); }  // only the last Release deletes
  std::weak_ptr<const ScriptActions> actions_;
  External external_;
  static inline LONG live_ = 0;
};

}  // namespace sljy::win::game
