/*
 * Hosts the WebBrowser control in a parent window and wraps its COM interfaces. Construction runs
 * Create, which makes the control, gives it a site, activates it in place and then connects its
 * events. Both the container and the event sink are built on the same object, through its
 * ControlHost base, so the control's requests and events come back to it. Teardown serves the
 * destructor as well as a failed construction. Failures while creating throw, while later calls
 * hand back the HRESULT or turn a failure into null or false.
 */
#include "windows/browser/WebBrowser.h"

#include <oleauto.h>

#include "windows/browser/EventSink.h"
#include "windows/browser/OleContainer.h"
#include "windows/platform/ComObject.h"
#include "windows/platform/Dpi.h"
#include "windows/platform/Variant.h"
#include "windows/ui/Exception.h"

namespace sljy::win::browser {

namespace {

using platform::UniqueBstr;

// The text takes 11 of the 16 characters: "0x", eight digits and the terminator. E_FAIL gives
// 0x80004005.
std::wstring Hex(HRESULT hr) {
  wchar_t text[16];
  ::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// Only failure codes throw; S_FALSE and other success codes pass.
void Check(HRESULT hr, const wchar_t* what) {
  if (FAILED(hr)) throw ui::Exception(std::wstring(what) + L" (" + Hex(hr) + L")");
}

}  // namespace

TWebBrowser::TWebBrowser(HWND parent, int left, int top, int width, int height)
    : bounds_{left, top, left + width, top + height} {
  try {
    Create(parent);
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the half-made control is undone
    // here before the exception goes on.
    Teardown();
    throw;
  }
}

TWebBrowser::~TWebBrowser() { Teardown(); }

void TWebBrowser::Create(HWND parent) {
  if (!::IsWindow(parent)) throw ui::Exception(L"The browser control needs a parent window");
  Check(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2,
                           browser_.put_void()),
        L"The browser control cannot be created");
  object_ = browser_.query<IOleObject>();
  if (!object_) throw ui::Exception(L"The browser control lacks its interfaces");
  detail::ControlHost& host = *this;  // a private base: converted here, where it is reachable
  container_ = platform::MakeComObject<detail::OleContainer>(host, parent);
  // The site has to be set before the activation below, in which the control turns to it for its
  // window and position.
  Check(object_->SetClientSite(container_->Site()), L"The browser control refused its site");
  Check(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, container_->Site(), 0, parent, &bounds_),
        L"The browser control cannot be placed in its window");
  inPlace_ = object_.query<IOleInPlaceObject>();
  if (!inPlace_) throw ui::Exception(L"The browser control lacks its interfaces");

  const auto points = object_.query<IConnectionPointContainer>();
  if (!points) throw ui::Exception(L"The browser control has no events");
  Check(points->FindConnectionPoint(DIID_DWebBrowserEvents2, eventPoint_.put()),
        L"The browser control has no navigation events");
  events_ = platform::MakeComObject<detail::EventSink>(host);
  Check(eventPoint_->Advise(events_.get(), &eventCookie_),
        L"The browser control's events cannot be received");
}

// Each step undoes one of Create's; any of them may be missing when creation stopped half-way.
void TWebBrowser::Teardown() noexcept {
  // Events are cut off first, so that closing the control raises none through this connection. A
  // cookie of 0 means Advise never succeeded.
  if (eventPoint_ && eventCookie_) eventPoint_->Unadvise(eventCookie_);
  eventCookie_ = 0;
  eventPoint_.reset();
  if (events_) events_->Detach();
  events_.reset();
  if (inPlace_) inPlace_->InPlaceDeactivate();
  if (object_) {
    object_->Close(OLECLOSE_NOSAVE);
    // The control gives up its site before the container behind it is detached and released.
    object_->SetClientSite(nullptr);
  }
  if (container_) container_->Detach();
  browser_.reset();
  inPlace_.reset();
  object_.reset();
  container_.reset();
}

HRESULT TWebBrowser::Navigate(const std::wstring& url) noexcept {
  return platform::ComGuarded([&] {
    const UniqueBstr address(url);
    platform::Variant empty;
    // BeforeNavigate2's handler may destroy this wrapper; the control stays until its call returns.
    const platform::ComPtr<IWebBrowser2> control = browser_;
    return control->Navigate(address.get(), empty.ptr(), empty.ptr(), empty.ptr(), empty.ptr());
  });
}

HRESULT TWebBrowser::Refresh() noexcept {
  if (Document()) return browser_->Refresh();
  // No document to reload, as after a load that failed: ask for the address again.
  UniqueBstr location;
  const HRESULT hr = browser_->get_LocationURL(location.put());
  if (FAILED(hr)) return hr;
  // S_FALSE is a success code: with no address either there was nothing to reload, and FAILED does
  // not report it.
  if (location.view().empty()) return S_FALSE;
  const platform::ComPtr<IWebBrowser2> control = browser_;
  platform::Variant empty;
  return control->Navigate(location.get(), empty.ptr(), empty.ptr(), empty.ptr(), empty.ptr());
}

HRESULT TWebBrowser::SetFullScreen(bool value) noexcept {
  return browser_->put_FullScreen(value ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT TWebBrowser::SetRegisterAsBrowser(bool value) noexcept {
  return browser_->put_RegisterAsBrowser(value ? VARIANT_TRUE : VARIANT_FALSE);
}

// The percentage is relative to the system DPI, rounded to the nearest whole: a window at 144 on a
// 96 system gives 150, one at 96 on a 144 system gives 67.
HRESULT TWebBrowser::ZoomToDpi(int windowDpi) noexcept {
  platform::Variant percent = platform::Variant::Int32(::MulDiv(100, windowDpi, platform::SystemDpi()));
  return browser_->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, percent.ptr(), nullptr);
}

// A control that cannot answer counts as idle.
bool TWebBrowser::Busy() const {
  VARIANT_BOOL busy = VARIANT_FALSE;
  return SUCCEEDED(browser_->get_Busy(&busy)) && busy != VARIANT_FALSE;
}

platform::ComPtr<IDispatch> TWebBrowser::Application() const {
  platform::ComPtr<IDispatch> application;
  if (FAILED(browser_->get_Application(application.put()))) return nullptr;
  return application;
}

platform::ComPtr<IDispatch> TWebBrowser::Document() const {
  platform::ComPtr<IDispatch> document;
  if (FAILED(browser_->get_Document(document.put()))) return nullptr;
  return document;
}

platform::ComPtr<IOleInPlaceActiveObject> TWebBrowser::ActiveObject() const {
  platform::ComPtr<IOleInPlaceActiveObject> active;
  // A failed query leaves the pointer null, so its result needs no check.
  if (const auto application = Application())
    application->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
  return active;
}

bool TWebBrowser::IsTopLevel(IDispatch* disp) const {
  if (!disp || !browser_) return false;
  // COM identity: the same object answers IUnknown with the same pointer, whichever interface was passed.
  platform::ComPtr<IUnknown> event;
  platform::ComPtr<IUnknown> own;
  disp->QueryInterface(IID_IUnknown, event.put_void());
  browser_->QueryInterface(IID_IUnknown, own.put_void());
  // Two failed queries would leave two equal null pointers; the first test keeps those from
  // counting as a match.
  return event && event.get() == own.get();
}

HWND TWebBrowser::Handle() const {
  HWND window = nullptr;
  return SUCCEEDED(inPlace_->GetWindow(&window)) ? window : nullptr;
}

// The size becomes edges: left 10 and width 200 give right 210. The rectangle is kept even before
// the control is in place, so ControlBounds already answers with it. Passing it as both position
// and clip leaves the whole control visible.
void TWebBrowser::SetBounds(int left, int top, int width, int height) noexcept {
  bounds_ = RECT{left, top, left + width, top + height};
  if (inPlace_) inPlace_->SetObjectRects(&bounds_, &bounds_);
}

}  // namespace sljy::win::browser
