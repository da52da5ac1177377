// The screen density a window is drawn at, and the work area of its monitor.
#pragma once

#include <windows.h>

namespace sljy::win::platform {

// The DPI of the monitor the window is on (per-monitor aware), else the system DPI.
int WindowDpi(HWND window);
// The DPI of the system: the one the browser control scales its pages by.
int SystemDpi();
// The work area of the monitor the window is on (the nearest one).
RECT MonitorWorkArea(HWND window);
// The work area of the monitor that holds most of the rectangle (the nearest one).
RECT MonitorWorkArea(const RECT& rect);

}  // namespace sljy::win::platform
