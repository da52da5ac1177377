/*
 * Wraps one borderless window and turns its messages into handler calls on the form and on the
 * windowless controls drawn inside it. Messages enter at StaticWndProc, which finds the form
 * through the window's user data and passes them to the virtual WndProc; what that leaves
 * unfinished goes on to DefWindowProcW. Mouse input is routed through hover_ and pressed_, which,
 * like controls_, hold borrowed pointers that RemoveControl clears. Painting fills the background,
 * lets OnPaint draw, then draws the controls over it. An exception that escapes WndProc is
 * reported at StaticWndProc, since none may unwind into Windows.
 */
#include "Form.h"

#include <windowsx.h>

#include "Application.h"
#include "platform/Handles.h"

namespace ui {
namespace {

// Posted when a control under the mouse may have appeared or gone: the hover is worked out
// again once the handler that changed it has returned.
constexpr UINT kRecheckHover = WM_APP + 0x3F00;

// Rethrows the exception in flight to learn its type, so call it only from inside a catch block;
// with none in flight the bare throw ends the program.
void ReportException() noexcept {
  try {
    throw;
  } catch (const Exception& e) {
    if (Application) Application->ShowException(e);
  } catch (...) {
    if (Application) Application->ShowException(Exception(L""));
  }
}

// GetKeyState is negative while a key is down. It answers as of the message being handled, not the
// keyboard's state at this instant.
TShiftState CurrentShiftState() {
  TShiftState shift = TShiftState::None;
  if (::GetKeyState(VK_SHIFT) < 0) shift = shift | TShiftState::Shift;
  if (::GetKeyState(VK_MENU) < 0) shift = shift | TShiftState::Alt;
  if (::GetKeyState(VK_CONTROL) < 0) shift = shift | TShiftState::Ctrl;
  return shift;
}

RECT WindowRect(HWND hwnd) {
  RECT rect{};
  ::GetWindowRect(hwnd, &rect);
  return rect;
}

}  // namespace

COLORREF ColorToRGB(TColor color) {
  // A high byte of 0xFF marks a system colour whose index is the low byte: 0xFF00000F asks for
  // index 15. Otherwise the low 24 bits are the colour itself, so 0x00FF0000 is pure blue.
  if ((color & 0xFF000000u) == 0xFF000000u) return ::GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

ATOM TForm::RegisterClassFor(const wchar_t* className) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Forms may share a class name, so a class already registered counts as success. The 1 is merely
  // nonzero, not the class's atom.
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), className, &wc)) return 1;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &TForm::StaticWndProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = Application ? Application->Icon() : nullptr;
  wc.hIconSm = Application ? Application->SmallIcon() : nullptr;
  wc.lpszClassName = className;
  return ::RegisterClassExW(&wc);
}

// CreateWindowExW sends messages before it returns: WM_NCCREATE carries this to StaticWndProc,
// which sets handle_. An override of WndProc is not reached yet, as the derived part is still
// unbuilt. With no border, window and client size are equal, so the client size is passed
// unchanged.
TForm::TForm(TApplication* owner, const TFormSettings& settings)
    : owner_(owner),
      caption_(settings.Caption),
      position_(settings.Position),
      color_(settings.Color),
      keyPreview_(settings.KeyPreview),
      doubleBuffered_(settings.DoubleBuffered),
      visibleAtCreation_(settings.Visible) {
  if (!RegisterClassFor(settings.ClassName)) throw Exception(L"Cannot register the window class.");

  const HWND ownerWindow = owner_ ? owner_->OwnerForNewForm() : nullptr;
  // A form without an owner is the main form: it carries the taskbar button.
  DWORD exStyle = ownerWindow ? 0 : WS_EX_APPWINDOW;
  if (settings.TransparentColor || settings.AlphaBlend) exStyle |= WS_EX_LAYERED;

  ::CreateWindowExW(exStyle, settings.ClassName, caption_.c_str(),
                    WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, settings.Left, settings.Top,
                    settings.ClientWidth, settings.ClientHeight, ownerWindow, nullptr,
                    ::GetModuleHandleW(nullptr), this);
  // Tests the member, not the call's result: WM_NCDESTROY clears it again if creation fails
  // halfway.
  if (!handle_) throw Exception(L"Cannot create the window.");

  // A layered window stays invisible until its attributes are set. Without AlphaBlend the 255 is
  // ignored, as LWA_ALPHA is absent from the flags.
  if (exStyle & WS_EX_LAYERED) {
    DWORD flags = 0;
    if (settings.TransparentColor) flags |= LWA_COLORKEY;
    if (settings.AlphaBlend) flags |= LWA_ALPHA;
    ::SetLayeredWindowAttributes(handle_, ColorToRGB(settings.TransparentColorValue),
                                 settings.AlphaBlend ? settings.AlphaBlendValue : 255, flags);
  }
  if (owner_) {
    ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(owner_->Icon()));
    ::SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(owner_->SmallIcon()));
  }
}

TForm::~TForm() {
  // WM_NCDESTROY arrives during this call and nulls handle_, while the members its handling uses
  // still exist. A window destroyed earlier has left handle_ null already.
  if (handle_) ::DestroyWindow(handle_);
}

// Kept apart from the constructor, during which OnCreate is still empty. A main form is not shown
// here even when its settings ask for it.
void TForm::AfterConstruction(bool isMainForm) {
  if (OnCreate) {
    // As in the class library, an error in OnCreate is reported and construction stands.
    try {
      OnCreate(this);
    } catch (...) {
      ReportException();
    }
  }
  if (visibleAtCreation_ && !isMainForm) Show();
}

// An error in OnDestroy is reported and goes no further, so the caller can carry on with the
// destruction.
void TForm::BeforeDestruction() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    ReportException();
  }
}

void TForm::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  ::SetWindowTextW(handle_, caption_.c_str());
}

void TForm::Show() {
  // Centres on the primary screen at the first Show only, so a later Show keeps the place the form
  // was moved to. On a 1920 by 1080 screen a 320 by 240 form lands at 800, 420.
  if (!shownOnce_ && position_ == TPosition::poScreenCenter) {
    const int width = Width();
    const int height = Height();
    SetBounds((::GetSystemMetrics(SM_CXSCREEN) - width) / 2, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2,
              width, height);
  }
  shownOnce_ = true;
  // Set before ShowWindow, which sends WM_SHOWWINDOW at once: OnShow then already sees Visible()
  // as true. Hide keeps the same order for OnHide.
  visible_ = true;
  ::ShowWindow(handle_, SW_SHOW);
  BringToFront();
}

void TForm::Hide() {
  visible_ = false;
  ::ShowWindow(handle_, SW_HIDE);
}

void TForm::Close() {
  const bool isMain = owner_ && owner_->MainForm() == this;
  // Hiding is the default and OnClose may change it. caNone keeps even the main form open; any
  // other action on the main form terminates the application.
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

int TForm::Left() const { return WindowRect(handle_).left; }
int TForm::Top() const { return WindowRect(handle_).top; }
int TForm::Width() const {
  const RECT r = WindowRect(handle_);
  return r.right - r.left;
}
int TForm::Height() const {
  const RECT r = WindowRect(handle_);
  return r.bottom - r.top;
}
int TForm::ClientWidth() const {
  RECT r{};
  ::GetClientRect(handle_, &r);
  // A client rectangle starts at 0, 0, so its right edge is the width and its bottom the height.
  return r.right;
}
int TForm::ClientHeight() const {
  RECT r{};
  ::GetClientRect(handle_, &r);
  return r.bottom;
}

void TForm::SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
void TForm::SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
void TForm::SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
void TForm::SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }

void TForm::SetBounds(int left, int top, int width, int height) {
  ::SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TWindowState TForm::WindowState() const {
  if (::IsIconic(handle_)) return TWindowState::wsMinimized;
  if (::IsZoomed(handle_)) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  switch (state) {
    case TWindowState::wsMinimized:
      ::ShowWindow(handle_, SW_MINIMIZE);
      break;
    case TWindowState::wsMaximized:
      ::ShowWindow(handle_, SW_MAXIMIZE);
      break;
    // Restoring would show a hidden form, so one that is not visible_ is kept hidden instead.
    case TWindowState::wsNormal:
      ::ShowWindow(handle_, visible_ ? SW_RESTORE : SW_HIDE);
      break;
  }
}

void TForm::Invalidate() { ::InvalidateRect(handle_, nullptr, TRUE); }

// Paints before returning, child windows included, where Invalidate only marks the area for a
// later WM_PAINT.
void TForm::Refresh() {
  ::RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TForm::BringToFront() {
  ::SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Paint() {
  // Ends the paint and forgets its device context on every path, a throwing handler included.
  struct PaintScope {
    TForm& form;
    // Must stay declared before dc: members are initialised in order, and BeginPaint fills this
    // structure.
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(form.handle_, &ps);
    ~PaintScope() {
      form.paintDc_ = nullptr;
      ::EndPaint(form.handle_, &ps);
    }
  } scope{*this};

  RECT client{};
  ::GetClientRect(handle_, &client);
  const platform::UniqueBrush background(::CreateSolidBrush(ColorToRGB(color_)));
  // An empty client area takes the direct path too, there being nothing to buffer.
  if (!doubleBuffered_ || client.right <= 0 || client.bottom <= 0) {
    ::FillRect(scope.dc, &client, background.get());
    paintDc_ = scope.dc;
    if (OnPaint) OnPaint(this);
    PaintControls(scope.dc, scope.ps.rcPaint);
    return;
  }
  // Drawn off screen first and shown in one copy, so nothing flickers. The buffer is kept for the
  // next paint while the size stays.
  if (!backBuffer_ || backBufferSize_.cx != client.right || backBufferSize_.cy != client.bottom) {
    // Made from the window's context, because a new memory context holds a monochrome bitmap and a
    // buffer compatible with it would lose its colours.
    backBuffer_.reset(::CreateCompatibleBitmap(scope.dc, client.right, client.bottom));
    backBufferSize_ = SIZE{client.right, client.bottom};
  }
  const platform::UniqueHdc memoryDc(::CreateCompatibleDC(scope.dc));
  // Destroyed before memoryDc, so the buffer is deselected first; a bitmap still selected could
  // not be deleted when the size changes.
  struct Selection {
    HDC dc;
    HGDIOBJ previous;
    ~Selection() { ::SelectObject(dc, previous); }
  } selection{memoryDc.get(), ::SelectObject(memoryDc.get(), backBuffer_.get())};
  ::FillRect(memoryDc.get(), &client, background.get());
  paintDc_ = memoryDc.get();
  if (OnPaint) OnPaint(this);
  // Controls outside the update rectangle are skipped although the fill erased them from the
  // buffer. BeginPaint clips the copy to the update region, so those gaps do not reach the screen.
  PaintControls(memoryDc.get(), scope.ps.rcPaint);
  ::BitBlt(scope.dc, 0, 0, client.right, client.bottom, memoryDc.get(), 0, 0, SRCCOPY);
}

// The handler gets the key by reference and its change is written back: turning 13 into 9 returns
// false with key 9, while setting 0 returns true, meaning consumed.
bool TForm::DispatchKey(UINT msg, WPARAM& key, LPARAM) {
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

// Leaves out the form's own key messages, which WndProc dispatches itself; otherwise their
// handlers would run twice. The key is a copy, so a handler can consume it but not replace it for
// the child.
bool TForm::PreviewKey(const MSG& msg) {
  if (!keyPreview_ || msg.hwnd == handle_ || !::IsChild(handle_, msg.hwnd)) return false;
  WPARAM key = msg.wParam;
  return DispatchKey(msg.message, key, msg.lParam);
}

void TForm::InsertControl(TControl* control) { controls_.push_back(control); }

// Clears both mouse pointers along with the list entry, so no later mouse message reaches a
// removed control.
void TForm::RemoveControl(TControl* control) noexcept {
  std::erase(controls_, control);
  if (hover_ == control) hover_ = nullptr;
  if (pressed_ == control) pressed_ = nullptr;
}

void TForm::ControlVisibilityChanged(TControl*) {
  // Without a window the message would go to the thread's queue instead, hence the test.
  if (handle_) ::PostMessageW(handle_, kRecheckHover, 0, 0);
}

void TForm::PaintControls(HDC dc, const RECT& area) const {
  for (const TControl* control : controls_) {
    RECT overlap;
    const RECT bounds = control->BoundsRect();
    if (control->Visible() && ::IntersectRect(&overlap, &bounds, &area)) control->Paint(dc);
  }
}

TControl* TForm::ControlAt(int x, int y) const noexcept {
  const POINT point{x, y};
  // Runs against the painting order, so the control drawn last is found first. Right and bottom
  // edges are outside: bounds from 10 to 50 take x from 10 to 49.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const RECT bounds = (*it)->BoundsRect();
    if ((*it)->Visible() && ::PtInRect(&bounds, point)) return *it;
  }
  return nullptr;
}

void TForm::SetHover(TControl* control) {
  if (control == hover_) return;
  // hover_ changes before the leave handler runs. If that handler removes the new control,
  // RemoveControl nulls hover_ and the comparison below keeps the stale pointer from being used.
  TControl* previous = std::exchange(hover_, control);
  if (previous && previous->OnMouseLeave) previous->OnMouseLeave(previous);
  // The leave handler may have changed what is under the mouse; a recheck follows if so.
  if (control == hover_ && control && control->OnMouseEnter) control->OnMouseEnter(control);
}

void TForm::MouseMoved(int x, int y) {
  // A leave request serves once. WM_MOUSELEAVE resets the flag so the next move asks again, and a
  // failed request is retried the same way.
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
    trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
  }
  SetHover(ControlAt(x, y));
  // A pressed control keeps receiving moves outside its bounds, so coordinates can be negative:
  // with Left at 100 and the mouse at 90, x is -10.
  TControl* target = pressed_ ? pressed_ : hover_;
  if (target && target->OnMouseMove) target->OnMouseMove(target, CurrentShiftState(), x - target->Left(), y - target->Top());
}

void TForm::MouseButton(UINT msg, int x, int y) {
  const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  const TMouseButton button = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)   ? TMouseButton::mbLeft
                              : (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) ? TMouseButton::mbRight
                                                                               : TMouseButton::mbMiddle;
  if (down) {
    TControl* control = ControlAt(x, y);
    if (!control) return;
    pressed_ = control;
    ::SetCapture(handle_);
    if (control->OnMouseDown) control->OnMouseDown(control, button, CurrentShiftState(), x - control->Left(), y - control->Top());
    return;
  }
  // Taken into a local first, because ReleaseCapture sends WM_CAPTURECHANGED at once and that
  // clears pressed_.
  TControl* control = std::exchange(pressed_, nullptr);
  if (::GetCapture() == handle_) ::ReleaseCapture();
  // A click is a left press and release on the same visible control.
  const POINT point{x, y};
  const RECT bounds = control ? control->BoundsRect() : RECT{};
  if (control && button == TMouseButton::mbLeft && control->Visible() && ::PtInRect(&bounds, point) &&
      control->OnClick)
    control->OnClick(control);
}

void TForm::RecheckHover() {
  POINT screen{};
  ::GetCursorPos(&screen);
  POINT client = screen;
  ::ScreenToClient(handle_, &client);
  // Only while the form's own surface is under the mouse, not a child window or another window.
  SetHover(::WindowFromPoint(screen) == handle_ ? ControlAt(client.x, client.y) : nullptr);
}

// A case that returns has settled Result itself; one that breaks still gets Windows' default
// handling, which overwrites Result.
void TForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case kRecheckHover:
      RecheckHover();
      return;
    case WM_MOUSEMOVE:
      MouseMoved(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
      break;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      SetHover(nullptr);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      MouseButton(message.Msg, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
      break;
    case WM_CAPTURECHANGED:
      pressed_ = nullptr;
      break;
    case WM_ERASEBKGND:
      message.Result = 1;  // the paint fills the background
      return;
    case WM_PAINT:
      Paint();
      return;
    case WM_SIZE:
      // The main form takes the others off the screen with it and brings back those that were
      // up: Windows does that for owned windows, and this makes sure of it everywhere.
      if (owner_ && owner_->MainFormOnTaskBar && owner_->MainForm() == this) {
        if (message.WParam == SIZE_MINIMIZED) {
          ::ShowOwnedPopups(handle_, FALSE);
        } else if (wasMinimized_) {
          ::ShowOwnedPopups(handle_, TRUE);
        }
      }
      // Updated after the test above, so owned windows are brought back only by the first size
      // change after a minimise.
      wasMinimized_ = message.WParam == SIZE_MINIMIZED;
      if (OnResize) OnResize(this);
      break;
    case WM_SHOWWINDOW:
      // Only explicit shows and hides; an owner's minimising is not the form's own hide.
      if (message.LParam == 0) {
        if (message.WParam && OnShow) OnShow(this);
        if (!message.WParam && OnHide) OnHide(this);
      }
      break;
    case WM_CLOSE:
      Close();
      // Returns because the default handling of WM_CLOSE would destroy the window.
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      if (DispatchKey(message.Msg, message.WParam, message.LParam)) return;
      break;
    default:
      break;
  }
  message.Result = ::DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TForm::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  TForm* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->handle_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<TForm*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Some messages can come before WM_NCCREATE, when no form is attached yet.
  if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);

  TMessage message{msg, wParam, lParam, 0};
  try {
    self->WndProc(message);
  } catch (...) {
    ReportException();
  }
  // The last message a window gets. Detached only after WndProc has run, which still needs handle_
  // for the default handling.
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
  }
  return message.Result;
}

}  // namespace ui
