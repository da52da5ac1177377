// Layout in 96-DPI units and its one way to pixels. No Windows header, so it is tested on its own.
#pragma once

namespace sljy::core {

inline constexpr int kDesignDpi = 96;

// Units to pixels at a DPI: to the nearest pixel, halves away from zero (MulDiv's rule).
int ScaleToDpi(int units, int dpi);

struct ScaledBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The edges are scaled, not the sizes, so rectangles that meet in units still meet in pixels.
ScaledBounds ScaleBounds(const ScaledBounds& units, int dpi);

// The highest DPI, at most `dpi`, at which a design of the given size fits into the area; `dpi`
// itself when it fits already. Never below 1.
int FitDpi(int designWidth, int designHeight, int dpi, int areaWidth, int areaHeight);

// The artwork scales drawn by tools/make-artwork, in percent of the 96-DPI pictures.
inline constexpr int kArtworkScales[] = {100, 150, 200};

// The artwork scale to draw from at a DPI: the smallest one at least as fine, else the finest.
int ArtworkScaleFor(int dpi);

}  // namespace sljy::core
