// The game window's title bar as GTK draws it: its background, its icon, its style and the holder of
// its buttons. Where the buttons go is the shared title-bar arithmetic's (core/Placement.h).
#pragma once

#include <gtk/gtk.h>

namespace sljy::gtk {

// The buttons' holder: a GtkFixed that asks for no width.
GtkFixed* NewTitleBarFixed();

// The program's icon at the bar's left.
GtkWidget* NewTitleBarIcon();

// The title's font and the separator's colour for the screen, from the artwork table.
void UseTitleBarStyle();

// The bar's colour, and the background picture stretched over the bar's width.
void PaintTitleBar(cairo_t* cr, cairo_surface_t* picture, int width);

}  // namespace sljy::gtk
