// The Internet Explorer WebBrowser control, in place as a child window, with the class library's
// property and event names.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <exdisp.h>

#include <functional>
#include <string>

#include "platform/ComPtr.h"
#include "ui/Classes.h"

namespace browser {

namespace detail {
class OleContainer;
class EventSink;
}  // namespace detail

// URL and the other variants are what the control passes, taken out of their by-reference wrapper.
// Cancel is in-out: setting it true stops that navigation. A handler may destroy the wrapper.
using TBeforeNavigate2Event = std::function<void(
    ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL, const VARIANT& Flags,
    const VARIANT& TargetFrameName, const VARIANT& PostData, const VARIANT& Headers, bool& Cancel)>;
using TDocumentCompleteEvent =
    std::function<void(ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL)>;

class TWebBrowser : public ui::TObject {
 public:
  // Creates the control in place as a child window of `parent` at the given client rectangle.
  // Throws ui::Exception when the control cannot be created.
  TWebBrowser(HWND parent, int left, int top, int width, int height);
  // Works before or after the parent window is destroyed, and while a navigation is under way.
  ~TWebBrowser() override;

  void Navigate(const std::wstring& url);  // returns at once; the page loads through the message loop
  void Refresh();                          // reloads the current page
  void SetFullScreen(bool value);
  bool Busy() const;
  platform::ComPtr<IDispatch> Application() const;  // the control's own object
  platform::ComPtr<IDispatch> Document() const;     // null when there is none
  // Whether an event's pDisp is this control's own browser object rather than one of its frames'.
  bool IsTopLevel(IDispatch* disp) const;

  HWND Handle() const;
  int Left() const noexcept { return bounds_.left; }
  int Top() const noexcept { return bounds_.top; }
  int Width() const noexcept { return bounds_.right - bounds_.left; }
  int Height() const noexcept { return bounds_.bottom - bounds_.top; }
  void SetBounds(int left, int top, int width, int height) noexcept;

  TBeforeNavigate2Event OnBeforeNavigate2;
  TDocumentCompleteEvent OnDocumentComplete;

 private:
  void Create(HWND parent);
  void Teardown() noexcept;

  RECT bounds_;
  platform::ComPtr<detail::OleContainer> container_;
  platform::ComPtr<detail::EventSink> events_;
  platform::ComPtr<IOleObject> object_;
  platform::ComPtr<IOleInPlaceObject> inPlace_;
  platform::ComPtr<IWebBrowser2> browser_;
  platform::ComPtr<IConnectionPoint> eventPoint_;
  DWORD eventCookie_ = 0;
};

}  // namespace browser
