/*
 * Turns the PNG artwork built into the program into cairo surfaces and window icons at the
 * display's scale. LoadPicture picks a drawing through HasPicture, reads it with PictureFile,
 * decodes and premultiplies it, resamples it if it was drawn for another scale, and tags the
 * surface with its scale so that PictureWidth and PictureHeight can answer in design units. The
 * scale is a percentage shared by the whole process; SetArtworkScale must run before the pictures
 * that are to use it are loaded.
 */
#include "linux/Art.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Dpi.h"
#include "core/PngReader.h"
#include "core/Premultiply.h"
#include "core/Resample.h"

extern "C" void sljy_art_register_resource(void);

namespace sljy::gtk {

namespace {

// The comma expression turns a call without a value into an initializer, so the local static
// registers the artwork once, on first use, even if several threads get here together.
void RegisterArt() {
  // The artwork lives in a static library: registered by hand, as nothing else would pull it in.
  static const bool registered = (sljy_art_register_resource(), true);
  // Keeps the compiler from warning about a variable that is never read.
  static_cast<void>(registered);
}

}  // namespace

// Finds the file by its bare name, so "AppIcon48" becomes "/sljy/art/AppIcon48.png". A missing
// picture throws, and the result is never null.
GBytesPtr PictureFile(const char* name) {
  RegisterArt();
  const std::string path = std::string("/sljy/art/") + name + ".png";
  GBytesPtr bytes(g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!bytes) throw std::runtime_error("picture not built in: " + path);
  return bytes;
}

namespace {

int artworkScale = 100;

}  // namespace

int ArtworkScale() { return artworkScale; }

// Affects later calls of the one-argument LoadPicture; surfaces already loaded keep their scale.
void SetArtworkScale(int scale) { artworkScale = scale; }

// Takes the largest factor among the monitors, so artwork is sharp on the finest one: factors 1
// and 2 give 2. Without a display the loop does not run and the factor stays 1.
int ArtworkScaleForDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  int factor = 1;
  for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i)
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i))
      factor = std::max(factor, gdk_monitor_get_scale_factor(monitor));
  return core::ArtworkScaleFor(core::kDesignDpi * factor);
}

void SetDefaultWindowIcon() {
  GList* icons = nullptr;
  for (const int size : {48, 128, 256}) {
    const std::string name = "AppIcon" + std::to_string(size);
    try {
      const GBytesPtr bytes = PictureFile(name.c_str());
      GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
      if (GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr))
        icons = g_list_append(icons, icon);
    } catch (...) {
      // A size that is missing leaves the others.
    }
  }
  // With no icon loaded, the default list is left as it was.
  if (icons) gtk_window_set_default_icon_list(icons);
  // GTK holds its own references to the icons, so the list and the ones taken here are released;
  // an empty list is fine.
  g_list_free_full(icons, g_object_unref);
}

double PictureWidth(cairo_surface_t* picture) {
  double x = 1;
  double y = 1;
  cairo_surface_get_device_scale(picture, &x, &y);
  // Pixels divided by the device scale: 150 pixels at scale 1.5 are 100 units wide.
  return cairo_image_surface_get_width(picture) / x;
}

double PictureHeight(cairo_surface_t* picture) {
  double x = 1;
  double y = 1;
  cairo_surface_get_device_scale(picture, &x, &y);
  return cairo_image_surface_get_height(picture) / y;
}

CairoSurfacePtr LoadPicture(const char* name) { return LoadPicture(name, artworkScale); }

namespace {

// Whether the artwork carries res/art/<name>.png.
bool HasPicture(const std::string& name) {
  // Needed here too, because LoadPicture asks this before it calls PictureFile.
  RegisterArt();
  const std::string path = "/sljy/art/" + name + ".png";
  return g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr);
}

// The 100 percent drawing has no suffix; at 150, "CloseImage" becomes "CloseImage_150".
std::string Suffixed(const char* base, int scale) {
  return scale == 100 ? std::string(base) : std::string(base) + "_" + std::to_string(scale);
}

}  // namespace

CairoSurfacePtr LoadPicture(const char* base, int scale) {
  // A scale the artwork does not carry is made from the next finer drawing, as sljy.exe makes it.
  int drawnScale = scale;
  // Stops at the first match, so the scales must be in ascending order for it to be the nearest.
  // If none fits, drawnScale stays at the requested scale and PictureFile throws.
  for (const int finer : core::kArtworkScales)
    if (finer >= scale && HasPicture(Suffixed(base, finer))) {
      drawnScale = finer;
      break;
    }
  const std::string file = Suffixed(base, drawnScale);
  const char* name = file.c_str();
  const GBytesPtr bytes = PictureFile(name);
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
  const core::PngPicture picture = core::DecodePng(std::span(data, size));
  const int drawnWidth = static_cast<int>(picture.width);
  const int drawnHeight = static_cast<int>(picture.height);
  // Premultiplied into cairo's ARGB32 (native-endian: B, G, R, A in memory on this machine, which is
  // what the backdrop's premultiply writes for Windows too).
  static_assert(G_BYTE_ORDER == G_LITTLE_ENDIAN);
  const std::size_t drawnRow = static_cast<std::size_t>(drawnWidth) * 4;
  std::vector<std::uint8_t> premultiplied(drawnRow * static_cast<std::size_t>(drawnHeight));
  for (int y = 0; y < drawnHeight; ++y)
    core::PremultiplyToBgra(
        std::span(picture.rgba.data() + drawnRow * static_cast<std::size_t>(y), drawnRow),
        std::span(premultiplied.data() + drawnRow * static_cast<std::size_t>(y), drawnRow));
  int width = drawnWidth;
  int height = drawnHeight;
  if (drawnScale != scale) {
    // Goes back to the size at 100 percent, rounded to the nearest pixel: 76 pixels drawn at 150
    // give (7600 + 75) / 150 = 51. The target size is then computed from that design size.
    const int designWidth = (drawnWidth * 100 + drawnScale / 2) / drawnScale;
    const int designHeight = (drawnHeight * 100 + drawnScale / 2) / drawnScale;
    width = core::ScaleToDpi(designWidth, core::kDesignDpi * scale / 100);
    height = core::ScaleToDpi(designHeight, core::kDesignDpi * scale / 100);
    std::vector<std::uint8_t> resampled(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                        4);
    // Works on premultiplied pixels, so the colour hidden in transparent ones does not bleed into
    // the edges.
    core::ResamplePremultiplied(premultiplied, drawnWidth, drawnHeight, resampled, width, height);
    premultiplied = std::move(resampled);
  }
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // On failure cairo returns a surface in an error state rather than null, so the status has to be
  // asked.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("no memory for picture ") + name);
  // Cairo requires a flush before its pixels are touched directly, and the mark_dirty below once
  // they have changed.
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::uint8_t* const pixels = cairo_image_surface_get_data(surface.get());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Copied row by row because cairo's stride may be longer than the tightly packed width * 4
  // bytes.
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y),
                premultiplied.data() + row * static_cast<std::size_t>(y), row);
  cairo_surface_mark_dirty(surface.get());
  // Lets callers draw in design units: at 150 the scale is 1.5, so the extra pixels add detail,
  // not size.
  cairo_surface_set_device_scale(surface.get(), scale / 100.0, scale / 100.0);
  return surface;
}

}  // namespace sljy::gtk
