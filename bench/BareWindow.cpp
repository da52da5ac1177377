// The yardsticks for the start-up benchmark. Without arguments: a Win32 program that does nothing but
// show one window. With "/skinned": the windows the launcher puts on the screen and nothing else of
// it, so that what the system spends on them is told apart from what the launcher spends: an owner
// window with the taskbar button, a per-pixel-alpha layered window (UpdateLayeredWindow) as the
// skin's backdrop, and over it a colour-keyed layered window of the launcher's size that paints once.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "windows/platform/StartupTrace.h"

namespace sljy::win {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr COLORREF kKey = RGB(255, 0, 255);

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(hwnd, &paint);
    // Something to draw for the skinned one, as the launcher draws its skin.
    if (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) {
      const HBRUSH brush = ::CreateSolidBrush(RGB(20, 40, 60));
      ::FillRect(dc, &paint.rcPaint, brush);
      ::DeleteObject(brush);
    }
    ::EndPaint(hwnd, &paint);
    static bool painted = false;
    if (!painted) platform::StartupMark("first paint");
    painted = true;
    return 0;
  }
  if (msg == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A 32-bit picture of the window's size, half transparent, put on the layered window in one call.
void ShowLayered(HWND window, int left, int top) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    auto* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = 0x80101820;  // premultiplied
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    POINT destination{left, top};
    SIZE size{kWidth, kHeight};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(window, screen, &destination, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
}

}  // namespace

}  // namespace sljy::win

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  using namespace sljy;
  using namespace sljy::win;
  platform::StartupMark("process entry");
  const bool skinned = commandLine && std::wcsstr(commandLine, L"/skinned");
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"BareWindow";
  ::RegisterClassW(&wc);
  if (!skinned) {
    const HWND window = ::CreateWindowExW(0, L"BareWindow", L"bare", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                          nullptr, instance, nullptr);
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
  } else {
    wc.lpszClassName = L"BareOwner";
    ::RegisterClassW(&wc);
    wc.lpszClassName = L"BareBackdrop";
    ::RegisterClassW(&wc);
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    // The owner carries the taskbar button, off the screen as the launcher's taskbar host is.
    const HWND owner = ::CreateWindowExW(WS_EX_APPWINDOW, L"BareOwner", L"bare", WS_POPUP, -32000, -32000, 1,
                                         1, nullptr, nullptr, instance, nullptr);
    ::ShowWindow(owner, SW_SHOWNOACTIVATE);
    const HWND backdrop = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"BareBackdrop", L"", WS_POPUP,
                                            left, top, kWidth, kHeight, owner, nullptr, instance, nullptr);
    ShowLayered(backdrop, left, top);
    const HWND window = ::CreateWindowExW(WS_EX_LAYERED, L"BareWindow", L"bare", WS_POPUP, left, top, kWidth,
                                          kHeight, owner, nullptr, instance, nullptr);
    ::SetLayeredWindowAttributes(window, kKey, 255, LWA_COLORKEY);
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
  }
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
