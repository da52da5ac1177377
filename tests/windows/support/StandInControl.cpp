/*
 * Puts recording wrappers around real browser controls and lets a test replace chosen answers.
 * StandInControls fetches the real class object, wraps it in a StandInFactory and registers that
 * under the same class id, so later creations in the process pass through the factory. The factory
 * makes the real control, wraps it and keeps a reference, which lets a test find the wrapper later
 * by its window. An overridden call that keeps a record does so before it looks for a preset
 * answer, and forwards to the real control only when there is none.
 */
#include "support/StandInControl.h"

#include <algorithm>

#include "windows/browser/WebBrowser.h"

namespace sljy::win::test_support {

// Stays null when the real control has no in-place interface or reports no window.
HWND StandInControl::Window() const {
  HWND window = nullptr;
  const auto inPlace = inner_.query<IOleInPlaceObject>();
  if (inPlace) inPlace->GetWindow(&window);
  return window;
}

HRESULT StandInControl::Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                 VARIANT* Headers) {
  // A null address is recorded as an empty string. If recording itself fails, that error is
  // returned and nothing is forwarded.
  const HRESULT recorded = platform::ComGuarded([&] { navigations.emplace_back(URL ? URL : L""); });
  if (FAILED(recorded)) return recorded;
  if (navigateResult) return *navigateResult;
  return inner_->Navigate(URL, Flags, TargetFrameName, PostData, Headers);
}

HRESULT StandInControl::Refresh() {
  ++refreshCalls;
  if (refreshResult) return *refreshResult;
  return inner_->Refresh();
}

HRESULT StandInControl::put_FullScreen(VARIANT_BOOL bFullScreen) {
  const HRESULT recorded =
      platform::ComGuarded([&] { fullScreenCalls.push_back(bFullScreen != VARIANT_FALSE); });
  if (FAILED(recorded)) return recorded;
  if (fullScreenResult) return *fullScreenResult;
  return inner_->put_FullScreen(bFullScreen);
}

HRESULT StandInControl::get_Busy(VARIANT_BOOL* pBool) {
  // Without a preset answer the pointer goes on unchecked, and the real control decides what a
  // null one means.
  if (!busy) return inner_->get_Busy(pBool);
  if (!pBool) return E_POINTER;
  *pBool = *busy ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT StandInControl::get_Document(IDispatch** ppDisp) {
  if (!document) return inner_->get_Document(ppDisp);
  // The caller receives a reference of its own to release, so a second pointer is made and
  // detached while the member keeps its reference.
  if (!ppDisp) return E_POINTER;
  *ppDisp = platform::ComPtr<IDispatch>::Copy(document.get()).detach();
  return S_OK;
}

HRESULT StandInControl::get_Application(IDispatch** ppDisp) {
  if (!application) return inner_->get_Application(ppDisp);
  if (!ppDisp) return E_POINTER;
  *ppDisp = platform::ComPtr<IDispatch>::Copy(application.get()).detach();
  return S_OK;
}

HRESULT StandInControl::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) {
  const HRESULT recorded = platform::ComGuarded(
      [&] { execCalls.emplace_back(cmdID, pvaIn && pvaIn->vt == VT_I4 ? pvaIn->lVal : 0); });
  if (FAILED(recorded)) return recorded;
  if (execResult) return *execResult;
  return inner_->ExecWB(cmdID, cmdexecopt, pvaIn, pvaOut);
}

// The class object registered in the real control's place: makes a stand-in around each real control
// and keeps it for the test to find.
class StandInFactory final : public platform::ComObject<IClassFactory> {
 public:
  explicit StandInFactory(platform::ComPtr<IClassFactory> real) : real_(std::move(real)) {}

  std::function<void()> onCreate;

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The wrapper cannot be part of an outer object, so aggregation is refused.
    if (outer) return CLASS_E_NOAGGREGATION;
    return platform::ComGuarded([&] {
      if (onCreate) onCreate();
      platform::ComPtr<StandInControl> control;
      const HRESULT hr = MakeUnplaced(control);
      if (FAILED(hr)) return hr;
      // This reference keeps the wrapper alive for the test even after the browser lets go of its
      // own, which comes from the QueryInterface below.
      made_.push_back(control);
      return control->QueryInterface(iid, object);
    });
  }
  // The result is not added to made_, so For never finds it. On failure the caller's pointer is
  // left as it was.
  HRESULT MakeUnplaced(platform::ComPtr<StandInControl>& control) const {
    platform::ComPtr<IWebBrowser2> real;
    // This has to use the saved class object: asking COM for the class id would come back to this
    // factory while it is registered.
    const HRESULT hr = real_->CreateInstance(nullptr, IID_IWebBrowser2, real.put_void());
    if (SUCCEEDED(hr)) control = platform::MakeComObject<StandInControl>(std::move(real));
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  // Windows are asked for at each lookup, because a control has none until it is placed. The null
  // check keeps an unplaced control, whose window is also null, from matching a browser without a
  // handle.
  StandInControl* For(HWND window) const noexcept {
    for (const auto& control : made_)
      if (window && control->Window() == window) return control.get();
    return nullptr;
  }
  // The stand-ins and the real controls they hold go before the apartment does, whoever may still
  // hold the factory.
  void Forget() noexcept { made_.clear(); }

 private:
  ~StandInFactory() override = default;

  platform::ComPtr<IClassFactory> real_;
  std::vector<platform::ComPtr<StandInControl>> made_;
};

StandInControls::StandInControls() {
  // The real control's class object, asked for before this one stands in its place.
  platform::ComPtr<IClassFactory> real;
  if (!ole_.ok() || FAILED(::CoGetClassObject(CLSID_WebBrowser, CLSCTX_INPROC_SERVER, nullptr,
                                              IID_IClassFactory, real.put_void())))
    return;
  factory_ = platform::MakeComObject<StandInFactory>(std::move(real));
  // OnCreate is read at each call, so a test may set or change it after construction. The captured
  // pointer is why the destructor clears this callback.
  factory_->onCreate = [this] {
    if (OnCreate) OnCreate();
  };
  // REGCLS_MULTIPLEUSE lets one registration serve any number of creations. A zero cookie marks
  // failure, both for ok() and for the destructor.
  if (FAILED(::CoRegisterClassObject(CLSID_WebBrowser, static_cast<IClassFactory*>(factory_.get()),
                                     CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_)))
    cookie_ = 0;
}

StandInControls::~StandInControls() {
  // Revoking comes first so that no new control is requested through COM during the teardown. COM
  // or a client may still hold the factory, so its callback and its controls are dropped
  // explicitly and not left to its last release.
  if (cookie_) ::CoRevokeClassObject(cookie_);
  if (factory_) {
    factory_->onCreate = nullptr;
    factory_->Forget();
  }
  factory_.reset();
}

StandInControl* StandInControls::For(const browser::TWebBrowser& browser) const {
  return factory_ ? factory_->For(browser.Handle()) : nullptr;
}

platform::ComPtr<StandInControl> StandInControls::MakeUnplaced() const {
  platform::ComPtr<StandInControl> control;
  if (factory_) factory_->MakeUnplaced(control);
  return control;
}

}  // namespace sljy::win::test_support
