#include "linux/WindowFront.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

#include "linux/Owners.h"

namespace sljy::gtk {

namespace {

constexpr char kMinimised[] = "sljy-minimise-asked";
constexpr char kHideIfIgnored[] = "sljy-hide-if-not-minimised";
// How long a window manager has to minimise the window before the program hides it instead.
constexpr guint kIgnoredMs = 1000;

bool OnX11(GtkWindow* window) { return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window))); }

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

void MinimiseWindow(GtkWindow* window, bool hideIfIgnored) {
  g_object_set_data(G_OBJECT(window), kMinimised, GINT_TO_POINTER(1));
  gtk_window_iconify(window);
  // Only X11 says whether a window is minimised.
  if (!hideIfIgnored || !OnX11(window)) return;
  auto* check = new SourceId(g_timeout_add(
      kIgnoredMs,
      [](gpointer data) noexcept -> gboolean {
        auto* window = static_cast<GtkWindow*>(data);
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
        if (gtk_widget_get_mapped(GTK_WIDGET(window)) && surface &&
            !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED))
          gtk_widget_hide(GTK_WIDGET(window));
        static_cast<SourceId*>(g_object_get_data(G_OBJECT(window), kHideIfIgnored))->release();
        g_object_set_data(G_OBJECT(window), kHideIfIgnored, nullptr);
        return G_SOURCE_REMOVE;
      },
      window));
  g_object_set_data_full(G_OBJECT(window), kHideIfIgnored, check,
                         [](gpointer data) { delete static_cast<SourceId*>(data); });
}

void UnminimiseWindow(GtkWindow* window) {
  g_object_set_data(G_OBJECT(window), kHideIfIgnored, nullptr);  // its check is removed with it
  gtk_window_deiconify(window);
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
