// The browser control's events as the wrapper publishes them, and what the control's container and
// event sink ask of the wrapper that hosts the control.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>

#include "windows/ui/Classes.h"

namespace sljy::win::browser {

// URL and the other variants are what the control passes, taken out of their by-reference wrapper.
// Cancel is in-out: setting it true stops that navigation. A handler may destroy the wrapper.
using TBeforeNavigate2Event = std::function<void(
    ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL, const VARIANT& Flags,
    const VARIANT& TargetFrameName, const VARIANT& PostData, const VARIANT& Headers, bool& Cancel)>;
using TDocumentCompleteEvent =
    std::function<void(ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL)>;
// A page asks for a new window (window.open, a target). Setting ppDisp to the browser object of a
// control of ours shows the page there; Cancel stops it. Left as they are, the control opens a window
// of its own, outside the program.
using TNewWindow3Event =
    std::function<void(ui::TObject* ASender, IDispatch** ppDisp, bool& Cancel, DWORD dwFlags,
                       const std::wstring& bstrUrlContext, const std::wstring& bstrUrl)>;
// The page's script closes its window (window.close()). Cancel keeps the control; the host closes
// its window itself.
using TWindowClosingEvent = std::function<void(ui::TObject* ASender, bool IsChildWindow, bool& Cancel)>;
using TTitleChangeEvent = std::function<void(ui::TObject* ASender, const std::wstring& Text)>;
// The size a page asks for its window (window.open's width and height), in pixels.
using TWindowSetSizeEvent = std::function<void(ui::TObject* ASender, long Value)>;

namespace detail {

class ControlHost {
 public:
  virtual RECT ControlBounds() const noexcept = 0;
  virtual void MoveControl(const RECT& bounds) noexcept = 0;
  virtual ui::TObject* EventSender() noexcept = 0;
  virtual const TBeforeNavigate2Event& BeforeNavigate2Handler() const noexcept = 0;
  virtual const TDocumentCompleteEvent& DocumentCompleteHandler() const noexcept = 0;
  virtual const TNewWindow3Event& NewWindow3Handler() const noexcept = 0;
  virtual const TWindowClosingEvent& WindowClosingHandler() const noexcept = 0;
  virtual const TTitleChangeEvent& TitleChangeHandler() const noexcept = 0;
  virtual const TWindowSetSizeEvent& WindowSetWidthHandler() const noexcept = 0;
  virtual const TWindowSetSizeEvent& WindowSetHeightHandler() const noexcept = 0;

 protected:
  ~ControlHost() = default;
};

}  // namespace detail
}  // namespace sljy::win::browser
