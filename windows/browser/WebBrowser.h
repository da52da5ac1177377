// The Internet Explorer WebBrowser control, in place as a child window, with the class library's
// property and event names.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <exdisp.h>

#include <functional>
#include <string>

#include "windows/platform/ComPtr.h"
#include "windows/browser/ControlHost.h"
#include "windows/ui/Classes.h"

namespace sljy::win::browser {

namespace detail {
class OleContainer;
class EventSink;
}  // namespace detail

class TWebBrowser : public ui::TObject, private detail::ControlHost {
 public:
  // Creates the control in place as a child window of `parent` at the given client rectangle.
  // Throws ui::Exception when the control cannot be created.
  TWebBrowser(HWND parent, int left, int top, int width, int height);
  // Works before or after the parent window is destroyed, and while a navigation is under way.
  ~TWebBrowser() override;

  // The control's answer is given back but never thrown: a page that cannot be asked for, reloaded
  // or set full screen leaves the window as it is, and whatever flow called goes on to its end.
  HRESULT Navigate(const std::wstring& url) noexcept;  // returns at once; the page loads through the loop
  HRESULT Refresh() noexcept;                          // reloads the current page
  HRESULT SetFullScreen(bool value) noexcept;
  // The control scales its pages by the system DPI only: a window laid out at another DPI zooms the
  // page by the difference. Refused while the control has no page.
  HRESULT ZoomToDpi(int windowDpi) noexcept;
  bool Busy() const;
  platform::ComPtr<IDispatch> Application() const;  // the control's own object
  platform::ComPtr<IDispatch> Document() const;     // null when there is none
  // The page's own key handling, asked through the control's object; null when it has none.
  platform::ComPtr<IOleInPlaceActiveObject> ActiveObject() const;

  // Whether an event's pDisp is this control's own browser object rather than one of its frames'.
  bool IsTopLevel(IDispatch* disp) const;

  HWND Handle() const;
  int Left() const noexcept { return bounds_.left; }
  int Top() const noexcept { return bounds_.top; }
  int Width() const noexcept { return bounds_.right - bounds_.left; }
  int Height() const noexcept { return bounds_.bottom - bounds_.top; }
  void SetBounds(int left, int top, int width, int height) noexcept;

  // Lets the control be handed to another control's new-window event (its pages may then open
  // and script one another as a browser's windows do).
  HRESULT SetRegisterAsBrowser(bool value) noexcept;

  TBeforeNavigate2Event OnBeforeNavigate2;
  TDocumentCompleteEvent OnDocumentComplete;
  TNewWindow3Event OnNewWindow3;
  TWindowClosingEvent OnWindowClosing;
  TTitleChangeEvent OnTitleChange;
  TWindowSetSizeEvent OnWindowSetWidth;
  TWindowSetSizeEvent OnWindowSetHeight;

 private:
  RECT ControlBounds() const noexcept override { return bounds_; }
  void MoveControl(const RECT& bounds) noexcept override {
    SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  }
  ui::TObject* EventSender() noexcept override { return this; }
  const TBeforeNavigate2Event& BeforeNavigate2Handler() const noexcept override { return OnBeforeNavigate2; }
  const TDocumentCompleteEvent& DocumentCompleteHandler() const noexcept override {
    return OnDocumentComplete;
  }
  const TNewWindow3Event& NewWindow3Handler() const noexcept override { return OnNewWindow3; }
  const TWindowClosingEvent& WindowClosingHandler() const noexcept override { return OnWindowClosing; }
  const TTitleChangeEvent& TitleChangeHandler() const noexcept override { return OnTitleChange; }
  const TWindowSetSizeEvent& WindowSetWidthHandler() const noexcept override { return OnWindowSetWidth; }
  const TWindowSetSizeEvent& WindowSetHeightHandler() const noexcept override { return OnWindowSetHeight; }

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

}  // namespace sljy::win::browser
