#include "linux/Art.h"

#include <gio/gio.h>

#include <span>
#include <stdexcept>
#include <string>

#include "core/PngReader.h"
#include "core/Premultiply.h"

extern "C" void sljy_art_register_resource(void);

namespace shell {

GBytesPtr PictureFile(const char* name) {
  // The artwork lives in a static library: registered by hand, as nothing else would pull it in.
  static const bool registered = (sljy_art_register_resource(), true);
  static_cast<void>(registered);
  const std::string path = std::string("/sljy/art/") + name + ".png";
  GBytesPtr bytes(g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!bytes) throw std::runtime_error("picture not built in: " + path);
  return bytes;
}

CairoSurfacePtr LoadPicture(const char* name) {
  const GBytesPtr bytes = PictureFile(name);
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
  const ui::PngPicture picture = ui::DecodePng(std::span(data, size));
  const int width = static_cast<int>(picture.width);
  const int height = static_cast<int>(picture.height);
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("no memory for picture ") + name);
  cairo_surface_flush(surface.get());
  // Cairo's ARGB32 is premultiplied and native-endian: B, G, R, A in memory on this machine, which
  // is what the backdrop's premultiply writes for Windows too.
  static_assert(G_BYTE_ORDER == G_LITTLE_ENDIAN);
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::uint8_t* const pixels = cairo_image_surface_get_data(surface.get());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    ui::PremultiplyToBgra(
        std::span(picture.rgba.data() + row * static_cast<std::size_t>(y), row),
        std::span(pixels + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y), row));
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

}  // namespace shell
