/*
 * Turns PNG data into premultiplied 32-bit bitmaps and draws them at the size and DPI asked for.
 * The base artwork is decoded at once, finer artwork only when a DPI first calls for it. Draw goes
 * through BitmapFor, which picks a source by way of FinerFor, resamples it if the size differs and
 * keeps the last result. These caches are filled from const methods, so a picture shared as const
 * still changes inside.
 */
#include "Picture.h"

#include <string>

#include "Exception.h"
#include "core/PngReader.h"
#include "core/Premultiply.h"
#include "core/Resample.h"

namespace sljy::win::ui {

TPicture::Scaled TPicture::MakeScaled(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  platform::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) throw Exception(L"Out of system resources for a picture.");
  // The pixels belong to the bitmap: the pointer survives moving the handle and dies with it.
  return Scaled{width, height, std::move(bitmap), static_cast<unsigned char*>(bits)};
}

TPicture::Scaled TPicture::Decode(std::span<const unsigned char> png, bool* hasAlpha) {
  core::PngPicture decoded;
  try {
    decoded = core::DecodePng(std::span<const std::uint8_t>(png.data(), png.size()));
  } catch (const core::PngError& e) {
    const std::string what = e.what();
    // Callers thus meet a single exception type. The text is widened character by character, which
    // suits ASCII messages only.
    throw Exception(L"PNG picture: " + std::wstring(what.begin(), what.end()));
  }
  Scaled scaled = MakeScaled(static_cast<int>(decoded.width), static_cast<int>(decoded.height));
  // GdiAlphaBlend expects colours already multiplied by their alpha.
  core::PremultiplyToBgra(decoded.rgba, std::span<std::uint8_t>(scaled.bits, decoded.rgba.size()));
  ::GdiFlush();
  if (hasAlpha) *hasAlpha = decoded.hasAlpha;
  return scaled;
}

std::shared_ptr<const TPicture> TPicture::FromPng(const unsigned char* data, size_t size) {
  // Without finer artwork, every size other than the base one is resampled from the base picture.
  return FromArtwork(std::span<const unsigned char>(data, size), {});
}

// The finer artwork must be ordered from coarse to fine, since FinerFor takes the first entry that
// suffices.
std::shared_ptr<const TPicture> TPicture::FromArtwork(std::span<const unsigned char> png,
                                                      std::vector<FinerArtwork> finer) {
  bool hasAlpha = false;
  Scaled decoded = Decode(png, &hasAlpha);
  std::shared_ptr<TPicture> picture(new TPicture);
  picture->width_ = decoded.width;
  picture->height_ = decoded.height;
  picture->hasAlpha_ = hasAlpha;
  picture->bits_ = decoded.bits;
  picture->bitmap_ = std::move(decoded.bitmap);
  picture->finer_ = std::move(finer);
  // One slot for each finer artwork, sized once, so pointers into it stay valid.
  picture->decoded_.resize(picture->finer_.size());
  return picture;
}

// The picture owns the returned handle. Use it before the next call, which may replace the cached
// copy and delete its bitmap.
HBITMAP TPicture::BitmapFor(int width, int height, int dpi) const {
  // At the design DPI the base bitmap is returned whatever size was asked for, and the caller
  // stretches it.
  if (dpi == core::kDesignDpi || width <= 0 || height <= 0) return bitmap_.get();
  if (sized_.bitmap && sized_.width == width && sized_.height == height && sizedDpi_ == dpi)
    return sized_.bitmap.get();
  const Scaled* source = FinerFor(dpi);
  const unsigned char* sourceBits = source ? source->bits : bits_;
  const int sourceWidth = source ? source->width : width_;
  const int sourceHeight = source ? source->height : height_;
  // A source of exactly the right size needs no copy: finer artwork of 80 by 40 serves an 80 by 40
  // request directly, and the old copy is freed.
  if (sourceWidth == width && sourceHeight == height) {
    sized_ = Scaled{};
    sizedDpi_ = dpi;
    return source ? source->bitmap.get() : bitmap_.get();
  }
  // Built in a local first, so a failure here leaves the cached copy intact.
  Scaled sized = MakeScaled(width, height);
  const auto count = [](int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; };
  core::ResamplePremultiplied(std::span<const std::uint8_t>(sourceBits, count(sourceWidth, sourceHeight)),
                              sourceWidth, sourceHeight,
                              std::span<std::uint8_t>(sized.bits, count(width, height)), width, height);
  ::GdiFlush();
  sized_ = std::move(sized);
  sizedDpi_ = dpi;
  return sized_.bitmap.get();
}

const TPicture::Scaled* TPicture::FinerFor(int dpi) const {
  // The coarsest artwork that is at least as fine as the DPI, else the finest there is.
  const int wanted = core::ArtworkScaleFor(dpi);
  // With scales 150 and 200, a wanted 200 skips the first, while 300 settles for the last. At 100
  // or below the base artwork is used.
  for (size_t i = 0; i < finer_.size() && wanted > 100; ++i) {
    if (finer_[i].scale < wanted && i + 1 < finer_.size()) continue;
    // If decoding throws, the slot stays empty and the next call tries again.
    if (!decoded_[i].bitmap) decoded_[i] = Decode(finer_[i].png, nullptr);
    return &decoded_[i];
  }
  return nullptr;
}

// Decodes ahead of the first paint; the resampled copy is still made by BitmapFor.
void TPicture::PrepareFor(int dpi) const {
  if (dpi != core::kDesignDpi) FinerFor(dpi);
}

void TPicture::Draw(HDC dc, const RECT& dest, int dpi) const {
  const int width = dest.right - dest.left;
  const int height = dest.bottom - dest.top;
  const HBITMAP bitmap = BitmapFor(width, height, dpi);
  // The bitmap may differ in size from the destination, so its real size is given as the source.
  BITMAP info{};
  ::GetObjectW(bitmap, sizeof info, &info);
  const platform::UniqueHdc source(::CreateCompatibleDC(dc));
  const platform::SelectScope select(source.get(), bitmap);
  // The constant alpha of 255 leaves transparency to the pixels alone.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::GdiAlphaBlend(dc, dest.left, dest.top, width, height, source.get(), 0, 0, info.bmWidth, info.bmHeight,
                  blend);
}

}  // namespace sljy::win::ui
