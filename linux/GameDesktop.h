// What the desktop gives the game window: its monitor's work area, and whether the desktop sizes the
// window for full size and full screen.
#pragma once

#include <gtk/gtk.h>

#include "core/Placement.h"

namespace sljy::gtk {

// The work area of the monitor the window is on (the primary one before it is mapped).
core::Rect MonitorWorkArea(GtkWidget* window);

// Whether the desktop sizes the window for full size and full screen: a Wayland compositor always (a
// client cannot place itself there), on X11 a window manager with the EWMH states. Without one (a bare
// X server) the window covers the work area by its own move and resize.
bool DesktopSizesWindows(GtkWidget* window);

}  // namespace sljy::gtk
