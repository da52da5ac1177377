#include "Form.h"

#include <algorithm>

#include "windows/platform/Dpi.h"

namespace sljy::win::ui {

TForm::TForm(TFormOwner* owner, const TFormSettings& settings)
    : TWinControl(settings.Color, settings.DoubleBuffered),
      owner_(owner),
      caption_(settings.Caption),
      position_(settings.Position),
      keyPreview_(settings.KeyPreview),
      visibleAtCreation_(settings.Visible),
      designWidth_(settings.ClientWidth),
      designHeight_(settings.ClientHeight),
      fitToWorkArea_(settings.FitToWorkArea) {
  // The class carries the program's icons, for the taskbar button and the window alike: a window's
  // own WM_SETICON would have the window system convert both again for every window made.
  const HICON icon = owner_ ? owner_->Icon() : nullptr;
  const HICON smallIcon = owner_ ? owner_->SmallIcon() : nullptr;
  if (!RegisterClassFor(settings.ClassName, icon, smallIcon))
    throw Exception(L"Cannot register the window class.");

  const HWND ownerWindow = owner_ ? owner_->OwnerForNewForm() : nullptr;
  // A form without an owner is the main form: it carries the taskbar button.
  DWORD exStyle = ownerWindow ? 0 : WS_EX_APPWINDOW;
  if (settings.TransparentColor || settings.AlphaBlend) exStyle |= WS_EX_LAYERED;
  CreateHandle(exStyle, settings.ClassName, caption_, WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
               settings.Left, settings.Top, settings.ClientWidth, settings.ClientHeight, ownerWindow);

  if (exStyle & WS_EX_LAYERED) {
    DWORD flags = 0;
    if (settings.TransparentColor) flags |= LWA_COLORKEY;
    if (settings.AlphaBlend) flags |= LWA_ALPHA;
    ::SetLayeredWindowAttributes(Handle(), ColorToRGB(settings.TransparentColorValue),
                                 settings.AlphaBlend ? settings.AlphaBlendValue : 255, flags);
  }

  // The controls made after this take the form's DPI.
  SetDpi(LayoutDpi(platform::WindowDpi(Handle()), platform::MonitorWorkArea(Handle())));
  if (Dpi() != core::kDesignDpi)
    SetBounds(settings.Left, settings.Top, Scaled(designWidth_), Scaled(designHeight_));
}

int TForm::LayoutDpi(int monitorDpi, const RECT& workArea) const {
  if (!fitToWorkArea_) return monitorDpi;
  return core::FitDpi(designWidth_, designHeight_, monitorDpi, workArea.right - workArea.left,
                      workArea.bottom - workArea.top);
}

void TForm::DpiChanged(int monitorDpi, const RECT& suggested) {
  const RECT workArea = platform::MonitorWorkArea(suggested);
  const int dpi = LayoutDpi(monitorDpi, workArea);
  RECT bounds = suggested;
  if (fitToWorkArea_) {
    // The form's own size at the DPI it fits at. Only its first layout keeps it inside the work area:
    // once on the screen, a change of DPI comes with a move, such as a drag across a monitor's edge,
    // and pulling the form into the new work area would make it jump away from the pointer.
    const int width = core::ScaleToDpi(designWidth_, dpi);
    const int height = core::ScaleToDpi(designHeight_, dpi);
    int left = suggested.left;
    int top = suggested.top;
    if (!shownOnce_) {
      left = std::max<int>(workArea.left, std::min<int>(left, workArea.right - width));
      top = std::max<int>(workArea.top, std::min<int>(top, workArea.bottom - height));
    }
    bounds = RECT{left, top, left + width, top + height};
  }
  ChangeDpi(dpi);
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  if (OnDpiChanged) OnDpiChanged(this);
}

void TForm::AfterConstruction(bool isMainForm) {
  // As in the class library, an error in OnCreate is reported and construction stands.
  if (OnCreate) Guarded([this] { OnCreate(this); });
  if (visibleAtCreation_ && !isMainForm) Show();
}

void TForm::BeforeDestruction() {
  if (OnDestroy) Guarded([this] { OnDestroy(this); });
}

void TForm::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  ::SetWindowTextW(Handle(), caption_.c_str());
}

// Windows sends WM_SHOWWINDOW before the visibility changes, so an OnShow or OnHide that shows or
// hides its peer would see this form still in its old state and come back here: the state is
// changed first, and a call that changes nothing does nothing.
void TForm::Show() {
  if (visible_) return;
  if (!shownOnce_ && position_ == TPosition::poScreenCenter) {
    const int width = Width();
    const int height = Height();
    int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // Centred on the screen unless that reaches under the taskbar: then centred in the work area.
    const RECT area = platform::MonitorWorkArea(Handle());
    if (left < area.left || top < area.top || left + width > area.right || top + height > area.bottom) {
      left = area.left + (area.right - area.left - width) / 2;
      top = area.top + (area.bottom - area.top - height) / 2;
    }
    SetBounds(left, top, width, height);
  }
  shownOnce_ = true;
  visible_ = true;
  ::ShowWindow(Handle(), SW_SHOW);
  BringToFront();
}

void TForm::Hide() {
  if (!visible_) return;
  visible_ = false;
  ::ShowWindow(Handle(), SW_HIDE);
}

void TForm::Close() {
  const bool isMain = owner_ && owner_->IsMainForm(this);
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (isMain) {
    owner_->Terminate();
  } else if (action == TCloseAction::caMinimize) {
    SetWindowState(TWindowState::wsMinimized);
  } else {
    Hide();
  }
}

TWindowState TForm::WindowState() const {
  if (::IsIconic(Handle())) return TWindowState::wsMinimized;
  if (::IsZoomed(Handle())) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  switch (state) {
    case TWindowState::wsMinimized:
      ::ShowWindow(Handle(), SW_MINIMIZE);
      break;
    case TWindowState::wsMaximized:
      ::ShowWindow(Handle(), SW_MAXIMIZE);
      break;
    case TWindowState::wsNormal:
      ::ShowWindow(Handle(), visible_ ? SW_RESTORE : SW_HIDE);
      break;
  }
}

void TForm::BringToFront() {
  ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TForm::DispatchKey(UINT msg, WPARAM& key) {
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP) {
    const TKeyEvent& handler = (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ? OnKeyDown : OnKeyUp;
    if (!handler) return false;
    std::uint16_t code = static_cast<std::uint16_t>(key);
    handler(this, code, CurrentShiftState());
    key = code;
    return code == 0;
  }
  if (msg == WM_CHAR) {
    if (!OnKeyPress) return false;
    wchar_t ch = static_cast<wchar_t>(key);
    OnKeyPress(this, ch);
    key = ch;
    return ch == 0;
  }
  return false;
}

bool TForm::PreviewKey(const MSG& msg) {
  if (!keyPreview_ || msg.hwnd == Handle() || !::IsChild(Handle(), msg.hwnd)) return false;
  WPARAM key = msg.wParam;
  return DispatchKey(msg.message, key);
}

void TForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
      // The main form takes the others off the screen with it and brings back those that were
      // up: Windows does that for owned windows, and this makes sure of it everywhere.
      if (owner_ && owner_->CarriesTaskbarButton(this)) {
        if (message.WParam == SIZE_MINIMIZED) {
          ::ShowOwnedPopups(Handle(), FALSE);
        } else if (wasMinimized_) {
          ::ShowOwnedPopups(Handle(), TRUE);
        }
      }
      wasMinimized_ = message.WParam == SIZE_MINIMIZED;
      break;
    case WM_SHOWWINDOW:
      // Only explicit shows and hides; an owner's minimising is not the form's own hide. Each
      // event runs once per real change, whoever called ShowWindow.
      if (message.LParam == 0 && (message.WParam != 0) != shownReported_) {
        shownReported_ = message.WParam != 0;
        visible_ = shownReported_;
        if (shownReported_ && OnShow) OnShow(this);
        if (!shownReported_ && OnHide) OnHide(this);
      }
      break;
    case WM_CLOSE:
      Close();
      return;
    case WM_DPICHANGED:
      if (message.LParam && LOWORD(message.WParam) > 0)
        DpiChanged(LOWORD(message.WParam), *reinterpret_cast<const RECT*>(message.LParam));
      message.Result = 0;
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      if (DispatchKey(message.Msg, message.WParam)) return;
      break;
    default:
      break;
  }
  TWinControl::WndProc(message);
}

}  // namespace sljy::win::ui
