/*
 * Wraps the real browser control so that tests can watch and override it. StandInControls
 * registers itself as the class factory for CLSID_WebBrowser, and its CreateInstance makes a real
 * control and puts a StandInControl around it. The wrapper logs navigations, refreshes and
 * full-screen calls, then returns the result a test has set or forwards to the real control.
 */
#include "support/StandInControl.h"

#include <algorithm>

#include "browser/WebBrowser.h"

namespace testing_support {

HWND StandInControl::Window() const {
  HWND window = nullptr;
  const auto inPlace = inner_.query<IOleInPlaceObject>();
  if (inPlace) inPlace->GetWindow(&window);
  return window;
}

HRESULT StandInControl::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // Only these interfaces lead to the wrapper. Others come straight from the real control, so
  // calls through them are neither logged nor overridden.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp ||
      iid == IID_IWebBrowser2) {
    *object = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
  }
  return inner_->QueryInterface(iid, object);
}

ULONG StandInControl::Release() {
  const LONG left = ::InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT StandInControl::Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                 VARIANT* Headers) {
  // Logged before the override is looked at, so a navigation that is made to fail counts too.
  navigations.emplace_back(URL ? URL : L"");
  if (navigateResult) return *navigateResult;
  return inner_->Navigate(URL, Flags, TargetFrameName, PostData, Headers);
}

HRESULT StandInControl::Refresh() {
  ++refreshCalls;
  if (refreshResult) return *refreshResult;
  return inner_->Refresh();
}

HRESULT StandInControl::put_FullScreen(VARIANT_BOOL bFullScreen) {
  fullScreenCalls.push_back(bFullScreen != VARIANT_FALSE);
  if (fullScreenResult) return *fullScreenResult;
  return inner_->put_FullScreen(bFullScreen);
}

HRESULT StandInControl::get_Busy(VARIANT_BOOL* pBool) {
  if (!busy) return inner_->get_Busy(pBool);
  if (!pBool) return E_POINTER;
  *pBool = *busy ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT StandInControl::get_Document(IDispatch** ppDisp) {
  // With no document set, the real control answers. Otherwise the caller gets a reference of its
  // own, and the one in document stays.
  if (!document) return inner_->get_Document(ppDisp);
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

StandInControls::StandInControls() : oleInit_(::OleInitialize(nullptr)) {
  // The real control's class object, asked for before this one stands in its place.
  if (FAILED(::CoGetClassObject(CLSID_WebBrowser, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                real_.put_void())))
    return;
  if (FAILED(::CoRegisterClassObject(CLSID_WebBrowser, static_cast<IClassFactory*>(this),
                                     CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_)))
    cookie_ = 0;
}

StandInControls::~StandInControls() {
  // Revoking comes first so that no new control is made during the teardown. The wrappers and the
  // real class object must then be released while OLE is still initialised.
  if (cookie_) ::CoRevokeClassObject(cookie_);
  made_.clear();
  real_.reset();
  if (SUCCEEDED(oleInit_)) ::OleUninitialize();
}

StandInControl* StandInControls::For(const browser::TWebBrowser& browser) const {
  const HWND window = browser.Handle();
  // A control without a window gives null, as may a browser without a handle; the check on window
  // keeps two nulls from matching.
  for (const auto& control : made_)
    if (window && control->Window() == window) return control.get();
  return nullptr;
}

HRESULT StandInControls::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT StandInControls::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The real class object is called directly, because CoCreateInstance would lead back to this
  // factory.
  platform::ComPtr<IWebBrowser2> real;
  const HRESULT hr = real_->CreateInstance(nullptr, IID_IWebBrowser2, real.put_void());
  if (FAILED(hr)) return hr;
  auto control = platform::ComPtr<StandInControl>::Attach(new StandInControl(std::move(real)));
  // This reference keeps the wrapper alive after its caller lets go, so the bare pointer from For
  // stays valid until the destructor clears made_.
  made_.push_back(control);
  return control->QueryInterface(iid, object);
}

}  // namespace testing_support
