/*
 * Converts 96-DPI layout units to pixels through one rounding function, which the bounds and fit
 * calculations share.
 */
#include "core/Dpi.h"

#include <cstdint>
#include <iterator>

namespace sljy::core {

int ScaleToDpi(int units, int dpi) {
  const std::int64_t product = static_cast<std::int64_t>(units) * dpi;
  const std::int64_t half = kDesignDpi / 2;
  // Integer division truncates toward zero, so a negative is rounded as a positive: -1 at 144 DPI
  // gives -((144 + 48) / 96) = -2.
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

ScaledBounds ScaleBounds(const ScaledBounds& units, int dpi) {
  const int left = ScaleToDpi(units.left, dpi);
  const int top = ScaleToDpi(units.top, dpi);
  return ScaledBounds{left, top, ScaleToDpi(units.left + units.width, dpi) - left,
                      ScaleToDpi(units.top + units.height, dpi) - top};
}

int FitDpi(int designWidth, int designHeight, int dpi, int areaWidth, int areaHeight) {
  int fit = dpi;
  while (fit > 1 && (ScaleToDpi(designWidth, fit) > areaWidth || ScaleToDpi(designHeight, fit) > areaHeight))
    --fit;
  return fit;
}

int ArtworkScaleFor(int dpi) {
  // Relies on ascending scales: at 120 DPI, 100 gives 9600 < 12000, so 150 (14400) is returned.
  for (const int scale : kArtworkScales)
    if (scale * kDesignDpi >= dpi * 100) return scale;
  return kArtworkScales[std::size(kArtworkScales) - 1];
}

}  // namespace sljy::core
