// The browser control's events as the wrapper publishes them, and what the control's container and
// event sink ask of the wrapper that hosts the control.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>

#include "windows/ui/Classes.h"

namespace sljy::win::browser {

// URL and the other variants are what the control passes, taken out of their by-reference wrapper.
// Cancel is in-out: setting it true stops that navigation. A handler may destroy the wrapper.
using TBeforeNavigate2Event = std::function<void(
    ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL, const VARIANT& Flags,
    const VARIANT& TargetFrameName, const VARIANT& PostData, const VARIANT& Headers, bool& Cancel)>;
using TDocumentCompleteEvent =
    std::function<void(ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL)>;

namespace detail {

class ControlHost {
 public:
  virtual RECT ControlBounds() const noexcept = 0;
  virtual void MoveControl(const RECT& bounds) noexcept = 0;
  virtual ui::TObject* EventSender() noexcept = 0;
  virtual const TBeforeNavigate2Event& BeforeNavigate2Handler() const noexcept = 0;
  virtual const TDocumentCompleteEvent& DocumentCompleteHandler() const noexcept = 0;

 protected:
  ~ControlHost() = default;
};

}  // namespace detail
}  // namespace sljy::win::browser
