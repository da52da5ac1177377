// Getting a window back in front of the player on every desktop, X11 and Wayland alike.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace sljy::gtk {

// Minimises the window, and remembers that it was asked to: a Wayland compositor never says whether a
// window is minimised. With `hideIfIgnored`, a window the desktop leaves on the screen (weston's X
// window manager ignores the request) is hidden a moment later instead.
void MinimiseWindow(GtkWindow* window, bool hideIfIgnored = false);
// The way back from MinimiseWindow: out of the minimised state, and no longer to be hidden.
void UnminimiseWindow(GtkWindow* window);

// Brings the window, shown already, in front of the player with the keyboard, after a second start.
// `wasMapped`: it was on the desktop (perhaps minimised) before it was shown. `token`: the second start's
// activation token or startup id from its desktop, empty where it had none; one that is not a desktop's
// (too long, control characters) is not used.
void BringBack(GtkWindow* window, bool wasMapped, const std::string& token);

}  // namespace sljy::gtk
