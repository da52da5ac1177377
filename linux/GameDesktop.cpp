/*
 * Reads GDK's current state on each call to find the space a window may fill and who resizes it.
 */
#include "linux/GameDesktop.h"

#include <gdk/gdkx.h>

namespace sljy::gtk {

core::Rect MonitorWorkArea(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* surface = gtk_widget_get_window(window);
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface) : nullptr;
  // GDK may name no primary monitor, so the first one is tried next.
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 1280, 1024};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  // Edges, not sizes: x 1920 with width 1280 gives right 3200.
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

bool DesktopSizesWindows(GtkWidget* window) {
  GdkScreen* screen = gtk_widget_get_screen(window);
  if (!GDK_IS_X11_SCREEN(screen)) return true;
  // One answer covers both maximising and full screen, so both hints must be there.
  return gdk_x11_screen_supports_net_wm_hint(screen,
                                             gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN")) &&
         gdk_x11_screen_supports_net_wm_hint(screen,
                                             gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
}

}  // namespace sljy::gtk
