// The yardstick for the start-up benchmark: a Win32 program that does nothing but show one window.
#include <windows.h>

#include "windows/platform/StartupTrace.h"

namespace sljy::win {

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint;
    ::BeginPaint(hwnd, &paint);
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

}  // namespace

}  // namespace sljy::win

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace sljy;
  using namespace sljy::win;
  platform::StartupMark("process entry");
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"BareWindow";
  ::RegisterClassW(&wc);
  const HWND window = ::CreateWindowExW(0, L"BareWindow", L"bare", WS_POPUP, 0, 0, 1200, 700, nullptr,
                                        nullptr, instance, nullptr);
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
