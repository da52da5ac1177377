// A decoded PNG picture, kept premultiplied and scaled for drawing at a DPI.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "core/Dpi.h"
#include "windows/platform/Handles.h"

namespace sljy::win::ui {

// A decoded PNG, kept as a premultiplied 32-bit DIB so that drawing it costs one blend. Its size
// is that of the 96-DPI picture; finer artwork of the same picture may come with it.
class TPicture {
 public:
  // Finer artwork of the same picture, decoded when first drawn at a DPI that needs it. The data
  // must outlive the picture (the executable's resources do).
  struct FinerArtwork {
    int scale = 0;  // percent
    std::span<const unsigned char> png;
  };

  // Throws Exception when the data is not a PNG the reader accepts.
  static std::shared_ptr<const TPicture> FromPng(const unsigned char* data, size_t size);
  static std::shared_ptr<const TPicture> FromArtwork(std::span<const unsigned char> png,
                                                     std::vector<FinerArtwork> finer);
  // A PNG stored as an RCDATA resource of the executable, with its finer scales ("<name>_150",
  // "<name>_200") where the executable has them; handed out by the start-up's preload while one runs
  // (PictureStore.cpp).
  static std::shared_ptr<const TPicture> FromResource(const wchar_t* name);

  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  bool HasAlpha() const noexcept { return hasAlpha_; }
  // Top-down BGRA, premultiplied by alpha.
  HBITMAP Bitmap() const noexcept { return bitmap_.get(); }
  const unsigned char* Bits() const noexcept { return bits_; }

  // The picture for drawing at a DPI into width x height pixels: at 96 DPI the picture itself;
  // otherwise a bitmap of exactly that size, made from the finest artwork the DPI needs with a
  // high-quality filter, once, and kept while size and DPI stay. Throws Exception when finer
  // artwork does not decode or no bitmap can be made.
  HBITMAP BitmapFor(int width, int height, int dpi) const;
  // Decodes now the finer artwork that drawing at the DPI will need, so that the first draw does
  // not. Not to be called while another thread draws the picture.
  void PrepareFor(int dpi) const;

  // Draws the picture into dest, scaled to it, blending by its alpha.
  void Draw(HDC dc, const RECT& dest, int dpi = core::kDesignDpi) const;

 private:
  TPicture() = default;
  struct Scaled {
    int width = 0;
    int height = 0;
    platform::UniqueBitmap bitmap;
    unsigned char* bits = nullptr;  // owned by bitmap
  };
  static Scaled MakeScaled(int width, int height);
  static Scaled Decode(std::span<const unsigned char> png, bool* hasAlpha);
  // The decoded finer artwork for the DPI, decoded now if need be; null where the 96-DPI picture serves.
  const Scaled* FinerFor(int dpi) const;

  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  platform::UniqueBitmap bitmap_;
  unsigned char* bits_ = nullptr;  // owned by bitmap_
  std::vector<FinerArtwork> finer_;
  mutable std::vector<Scaled> decoded_;  // finer artwork decoded so far, by its place in finer_
  mutable Scaled sized_;                 // the last size asked for
  mutable int sizedDpi_ = 0;
};

}  // namespace sljy::win::ui
