/*
 * Ties a C++ object to a Win32 window and turns the window's messages into painting and mouse
 * events for the windowless controls on it. CreateHandle passes the object's address to Windows,
 * StaticWndProc stores it with the window on WM_NCCREATE, and later messages reach the virtual
 * WndProc through it. From there WM_PAINT leads to Paint, and mouse messages lead through
 * ControlAt to the handlers of a single control. The mouse code shares hover_ and pressed_, which
 * hold plain pointers, so a control has to be taken out through RemoveControl before it goes away.
 */
#include "WinControl.h"

#include <windowsx.h>

#include <utility>

#include "Exception.h"

namespace sljy::win::ui {
namespace {

// Posted when a control under the mouse may have appeared or gone: the hover is worked out
// again once the handler that changed it has returned.
constexpr UINT kRecheckHover = WM_APP + 0x3F00;

}  // namespace

TShiftState CurrentShiftState() {
  TShiftState shift = TShiftState::None;
  // GetKeyState sets the high bit while a key is down, which makes the returned SHORT negative;
  // the low bit is only the toggle state.
  if (::GetKeyState(VK_SHIFT) < 0) shift = shift | TShiftState::Shift;
  if (::GetKeyState(VK_MENU) < 0) shift = shift | TShiftState::Alt;
  if (::GetKeyState(VK_CONTROL) < 0) shift = shift | TShiftState::Ctrl;
  return shift;
}

ATOM TWinControl::RegisterClassFor(const wchar_t* className, HICON icon, HICON smallIcon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A class that is already registered counts as success, so a second panel can ask for the same
  // name. Callers may only test the result against zero, as this 1 is not a real atom.
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), className, &wc)) return 1;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &TWinControl::StaticWndProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  wc.lpszClassName = className;
  return ::RegisterClassExW(&wc);
}

void TWinControl::CreateHandle(DWORD exStyle, const wchar_t* className, const std::wstring& caption,
                               DWORD style, int left, int top, int width, int height, HWND parent) {
  ::CreateWindowExW(exStyle, className, caption.c_str(), style, left, top, width, height, parent, nullptr,
                    ::GetModuleHandleW(nullptr), this);
  // The window's address is not taken from CreateWindowExW: StaticWndProc fills window_ during the
  // call. If creation fails after that, WM_NCDESTROY has emptied it again, so this one test covers
  // both cases.
  if (!window_) throw Exception(L"Cannot create the window.");
}

TWinControl::~TWinControl() {
  DestroyHandle();
  // A window that could not be destroyed must not lead its messages here any more.
  if (window_) ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

// The handle stays valid for the destruction's messages; the last of them releases it.
void TWinControl::DestroyHandle() noexcept {
  // WM_NCDESTROY empties window_ during this call, so calling again, as the destructor does, has
  // no effect.
  if (window_) ::DestroyWindow(window_.get());
}

RECT TWinControl::BoundsInParent() const {
  RECT r{};
  ::GetWindowRect(Handle(), &r);
  // A child's place is in its parent's client area; a top-level window's is on the screen.
  if (::GetWindowLongW(Handle(), GWL_STYLE) & WS_CHILD)
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(Handle()), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int TWinControl::Left() const { return BoundsInParent().left; }
int TWinControl::Top() const { return BoundsInParent().top; }
int TWinControl::Width() const {
  const RECT r = BoundsInParent();
  return r.right - r.left;
}
int TWinControl::Height() const {
  const RECT r = BoundsInParent();
  return r.bottom - r.top;
}
int TWinControl::ClientWidth() const {
  RECT r{};
  ::GetClientRect(Handle(), &r);
  // A client rectangle starts at 0,0, so its right edge is the width.
  return r.right;
}
int TWinControl::ClientHeight() const {
  RECT r{};
  ::GetClientRect(Handle(), &r);
  return r.bottom;
}

// Each of these setters reads the other three values back from the window and goes through the
// virtual SetBounds, so an override sees every one of these changes.
void TWinControl::SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
void TWinControl::SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
void TWinControl::SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
void TWinControl::SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }

void TWinControl::SetBounds(int left, int top, int width, int height) {
  ::SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::ChangeDpi(int dpi) {
  // Stored before the loop, so that a control asking for Dpi() while it scales gets the new value.
  // The window's own size is left alone.
  dpi_ = dpi;
  for (TControl* control : controls_) control->ScaleForDpi();
  Invalidate();
}

void TWinControl::Invalidate() { ::InvalidateRect(Handle(), nullptr, TRUE); }

void TWinControl::Refresh() {
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TWinControl::Paint() {
  // Ends the paint on every path, a throwing handler included.
  struct PaintScope {
    TWinControl& control;
    // Must stay declared before dc: members are initialised in order, and this {} would otherwise
    // wipe what BeginPaint wrote.
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(control.Handle(), &ps);
    ~PaintScope() { ::EndPaint(control.Handle(), &ps); }
  } scope{*this};

  RECT client{};
  ::GetClientRect(Handle(), &client);
  if (!doubleBuffered_ || client.right <= 0 || client.bottom <= 0) {
    PaintBackground(scope.dc, client);
    if (OnPaint) OnPaint(this);
    PaintControls(scope.dc, scope.ps.rcPaint);
    return;
  }
  // Drawn off screen first and shown in one copy, so nothing flickers. The buffer is kept for the
  // next paint while the size stays.
  if (!backBuffer_ || backBufferSize_.cx != client.right || backBufferSize_.cy != client.bottom) {
    // Made from the window's DC, since a new memory DC holds a monochrome bitmap and one
    // compatible with it would have no colours.
    backBuffer_.reset(::CreateCompatibleBitmap(scope.dc, client.right, client.bottom));
    backBufferSize_ = SIZE{client.right, client.bottom};
  }
  const platform::UniqueHdc memoryDc(::CreateCompatibleDC(scope.dc));
  // Declared after memoryDc so that it ends first, while that DC still exists.
  const platform::SelectScope selection(memoryDc.get(), backBuffer_.get());
  PaintBackground(memoryDc.get(), client);
  if (OnPaint) OnPaint(this);
  // Controls outside the update rectangle are skipped although the background was filled
  // everywhere, so the buffer is no full picture of the window. The copy is still right because
  // BeginPaint's DC clips it to the update region.
  PaintControls(memoryDc.get(), scope.ps.rcPaint);
  ::BitBlt(scope.dc, 0, 0, client.right, client.bottom, memoryDc.get(), 0, 0, SRCCOPY);
}

void TWinControl::PaintBackground(HDC dc, const RECT& client) const {
  const platform::UniqueBrush background(::CreateSolidBrush(ColorToRGB(color_)));
  ::FillRect(dc, &client, background.get());
}

void TWinControl::InsertControl(TControl* control) { controls_.push_back(control); }

void TWinControl::RemoveControl(TControl* control) noexcept {
  // Clearing both pointers below keeps later mouse messages from reaching a removed control; it
  // gets no leave event.
  std::erase(controls_, control);
  if (hover_ == control) hover_ = nullptr;
  if (pressed_ == control) pressed_ = nullptr;
}

void TWinControl::ControlVisibilityChanged(TControl*) {
  // Without a window there is nothing to recheck, and a message posted to a null handle would go
  // to the thread's queue instead.
  if (Handle()) ::PostMessageW(Handle(), kRecheckHover, 0, 0);
}

void TWinControl::PaintControls(HDC dc, const RECT& area) const {
  for (const TControl* control : controls_) {
    RECT overlap;
    const RECT bounds = control->BoundsRect();
    if (control->Visible() && ::IntersectRect(&overlap, &bounds, &area)) control->Paint(dc);
  }
}

TControl* TWinControl::ControlAt(int x, int y) const noexcept {
  const POINT point{x, y};
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const RECT bounds = (*it)->BoundsRect();
    // PtInRect leaves out the right and bottom edges: a control spanning 10 to 50 is hit at 10 to
    // 49, so neighbours sharing an edge never both match.
    if ((*it)->Visible() && ::PtInRect(&bounds, point)) return *it;
  }
  return nullptr;
}

void TWinControl::SetHover(TControl* control) {
  if (control == hover_) return;
  // hover_ changes before any handler runs, so a nested call from a handler compares against the
  // new state.
  TControl* previous = std::exchange(hover_, control);
  if (previous && previous->OnMouseLeave) previous->OnMouseLeave(previous);
  // The leave handler may have changed what is under the mouse; a recheck follows if so.
  if (control == hover_ && control && control->OnMouseEnter) control->OnMouseEnter(control);
}

void TWinControl::MouseMoved(int x, int y) {
  // Windows sends one WM_MOUSELEAVE per request, so tracking is asked for again after each leave.
  // A failed request leaves the flag false and the next move retries.
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
    trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
  }
  SetHover(ControlAt(x, y));
  // A pressed control keeps getting moves outside its bounds: with its left edge at 30, a mouse at
  // 25 is reported as -5.
  TControl* target = pressed_ ? pressed_ : hover_;
  if (target && target->OnMouseMove)
    target->OnMouseMove(target, CurrentShiftState(), x - target->Left(), y - target->Top());
}

void TWinControl::MouseButton(UINT msg, int x, int y) {
  const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  const TMouseButton button = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)   ? TMouseButton::mbLeft
                              : (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) ? TMouseButton::mbRight
                                                                               : TMouseButton::mbMiddle;
  if (down) {
    TControl* control = ControlAt(x, y);
    if (!control) return;
    pressed_ = control;
    ::SetCapture(Handle());
    if (control->OnMouseDown)
      control->OnMouseDown(control, button, CurrentShiftState(), x - control->Left(), y - control->Top());
    return;
  }
  // Taken before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so clears pressed_. The
  // release of any button ends the press.
  TControl* control = std::exchange(pressed_, nullptr);
  if (::GetCapture() == Handle()) ::ReleaseCapture();
  // A click is a left press and release on the same visible control.
  const POINT point{x, y};
  const RECT bounds = control ? control->BoundsRect() : RECT{};
  if (control && button == TMouseButton::mbLeft && control->Visible() && ::PtInRect(&bounds, point) &&
      control->OnClick)
    control->OnClick(control);
}

void TWinControl::RecheckHover() {
  POINT screen{};
  ::GetCursorPos(&screen);
  POINT client = screen;
  ::ScreenToClient(Handle(), &client);
  // Only while the form's own surface is under the mouse, not a child window or another window.
  SetHover(::WindowFromPoint(screen) == Handle() ? ControlAt(client.x, client.y) : nullptr);
}

void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case kRecheckHover:
      RecheckHover();
      return;
    case WM_MOUSEMOVE:
      // These macros keep the sign. During capture the mouse can be left of the window, and -5
      // read as an unsigned word would be 65531.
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
      // Losing the capture to another window drops the press, so the later release makes no click.
      pressed_ = nullptr;
      break;
    case WM_ERASEBKGND:
      message.Result = 1;  // the paint fills the background
      return;
    case WM_PAINT:
      Paint();
      return;
    case WM_SIZE:
      if (OnResize) OnResize(this);
      break;
    default:
      break;
  }
  // Cases that break get the default handling too, and it overwrites Result; cases that return
  // keep their own.
  message.Result = ::DefWindowProcW(Handle(), message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  TWinControl* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set before WndProc runs, so Handle() already works for this first message.
    self->window_.reset(hwnd);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<TWinControl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Messages sent ahead of WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet.
  if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);

  TMessage message{msg, wParam, lParam, 0};
  Guarded([&] { self->WndProc(message); });
  // The object is still used after WndProc returns, so a handler of this message must not delete
  // it.
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    static_cast<void>(self->window_.release());  // the window is gone; nothing is left to destroy
  }
  return message.Result;
}

TPanel::TPanel(TWinControl* parent, const TPanelArgs& args) : TWinControl(args.Color, args.DoubleBuffered) {
  if (!RegisterClassFor(L"TPanel", nullptr, nullptr)) throw Exception(L"Cannot register the window class.");
  // Needed before the bounds are scaled, as Dpi() would otherwise still be the design value. At
  // 144 DPI, a length of 40 becomes 60.
  SetDpi(parent->Dpi());
  const core::ScaledBounds b = core::ScaleBounds(args.Bounds, Dpi());
  CreateHandle(0, L"TPanel", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, b.left, b.top,
               b.width, b.height, parent->Handle());
}

}  // namespace sljy::win::ui
