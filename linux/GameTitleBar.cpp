#include "linux/GameTitleBar.h"

#include <cstdio>
#include <string>

#include "ArtworkLayout.h"
#include "linux/Art.h"
#include "linux/Owners.h"

namespace sljy::gtk {

namespace {

std::string CssColour(art::Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// The title's font and the bar's separator, as the Windows form has them.
std::string TitleCss() {
  constexpr art::Font font = art::TitleLabelFont;
  return "#TitleLabel { color: " + CssColour(font.colour) + "; font-family: " + font.family +
         ", sans-serif; font-size: " + std::to_string(font.height) + "px; }" +
         "#TitleSeparator { background-color: " + CssColour(art::TitleSeparatorColour) + "; }";
}

// The title bar's buttons: a GtkFixed that asks for no width. A plain one asks for its right-most
// child's edge, and since the buttons follow the window's right edge, the window could then never get
// narrower than it last was: a configure that still carries the old width (the move's, or a window
// manager's) lays the bar out wide again and the pending resize to the normal size is cut to it.
struct TitleBarFixed {
  GtkFixed parent;
};
struct TitleBarFixedClass {
  GtkFixedClass parent;
};
G_DEFINE_TYPE(TitleBarFixed, title_bar_fixed, GTK_TYPE_FIXED)

void title_bar_fixed_init(TitleBarFixed*) {}

void title_bar_fixed_class_init(TitleBarFixedClass* type) {
  GTK_WIDGET_CLASS(type)->get_preferred_width = [](GtkWidget*, int* minimum, int* natural) {
    *minimum = 0;
    *natural = 0;
  };
}

}  // namespace

GtkFixed* NewTitleBarFixed() { return GTK_FIXED(g_object_new(title_bar_fixed_get_type(), nullptr)); }

GtkWidget* NewTitleBarIcon() {
  GtkWidget* icon = gtk_drawing_area_new();
  gtk_widget_set_size_request(icon, art::Emblem.width, art::Emblem.height);
  g_signal_connect(icon, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) noexcept -> gboolean {
                     static const CairoSurfacePtr picture = [] {
                       try {
                         return LoadPicture(art::Emblem.file);
                       } catch (...) {
                         return CairoSurfacePtr{};
                       }
                     }();
                     if (picture) {
                       cairo_set_source_surface(cr, picture.get(), 0, 0);
                       cairo_paint(cr);
                     }
                     return TRUE;
                   }),
                   nullptr);
  return icon;
}

void UseTitleBarStyle() {
  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), TitleCss().c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void PaintTitleBar(cairo_t* cr, cairo_surface_t* picture, int width) {
  constexpr art::Colour bar = art::TitleBarColour;
  cairo_set_source_rgb(cr, bar.red / 255.0, bar.green / 255.0, bar.blue / 255.0);
  cairo_paint(cr);
  const double pictureWidth = PictureWidth(picture);
  if (pictureWidth > 0) {
    cairo_save(cr);
    cairo_scale(cr, width / pictureWidth, art::TitleBar.height / PictureHeight(picture));
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

}  // namespace sljy::gtk
