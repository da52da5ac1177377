#include "windows/platform/Dpi.h"

namespace sljy::win::platform {

int WindowDpi(HWND window) {
  // GetDpiForWindow is in user32 from Windows 10 1607 on; earlier systems scale by one system DPI.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  const HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int SystemDpi() {
  // GetDpiForSystem is in user32 from Windows 10 1607 on; before it, the screen's DPI is the system's.
  using GetDpiForSystemFn = UINT(WINAPI*)();
  static const auto getDpiForSystem = reinterpret_cast<GetDpiForSystemFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
  if (getDpiForSystem) {
    if (const UINT dpi = getDpiForSystem(); dpi > 0) return static_cast<int>(dpi);
  }
  return WindowDpi(nullptr);
}

namespace {

RECT WorkAreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

RECT MonitorWorkArea(HWND window) {
  return WorkAreaOf(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

RECT MonitorWorkArea(const RECT& rect) {
  return WorkAreaOf(::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

}  // namespace sljy::win::platform
