#include "linux/WindowFront.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

namespace sljy::gtk {

namespace {

constexpr char kMinimised[] = "sljy-minimise-asked";

// A token as desktops make them: text of a sane length, with no control characters. It comes over the
// session bus, where any program may call the launcher's command line.
bool UsableToken(const std::string& token) {
  constexpr std::size_t kLongest = 512;
  if (token.empty() || token.size() > kLongest) return false;
  for (const char c : token)
    if ((c >= 0 && c < ' ') || c == 0x7f) return false;
  return g_utf8_validate(token.data(), static_cast<gssize>(token.size()), nullptr);
}

}  // namespace

void MinimiseWindow(GtkWindow* window) {
  g_object_set_data(G_OBJECT(window), kMinimised, GINT_TO_POINTER(1));
  gtk_window_iconify(window);
}

void BringBack(GtkWindow* window, bool wasMapped, const std::string& token) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const bool usable = UsableToken(token);
  const bool minimised = g_object_get_data(G_OBJECT(window), kMinimised) != nullptr;
  g_object_set_data(G_OBJECT(window), kMinimised, nullptr);
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    if (usable) gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    // A Wayland client can neither raise its window nor take it out of the minimised state (xdg-shell
    // has no such request, and a compositor without xdg-activation ignores the focus request). A window
    // mapped anew is shown in front by every compositor.
    if (wasMapped && (minimised || !gtk_window_is_active(window))) {
      gtk_widget_hide(GTK_WIDGET(window));
      gtk_widget_show(GTK_WIDGET(window));
    }
  } else if (usable && GDK_IS_X11_DISPLAY(display)) {
    // On X11 the window carries the launch's id (_NET_STARTUP_ID, or the time in it): the window
    // manager's focus-stealing prevention lets it come to the front, and the launch's busy cursor ends.
    gtk_window_set_startup_id(window, token.c_str());
  }
  gtk_window_present(window);
}

}  // namespace sljy::gtk
