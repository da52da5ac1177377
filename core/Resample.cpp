/*
 * Scales in two passes, since a tent filter can be applied to each axis on its own. MakeTaps turns
 * each axis into a table of source ranges and weights, which is then reused for every row or
 * column. The first pass reads the whole source into a float buffer, and only the second writes
 * the target. Values stay unrounded between the passes, so rounding happens once, at the end.
 */
#include "core/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace sljy::core {
namespace {

// For each target position, the source positions it reads and their weights (summing to 1).
struct Taps {
  std::vector<int> first;  // first source index of each target position
  std::vector<int> count;  // how many follow
  std::vector<float> weights;
  std::vector<std::size_t> offset;  // where each position's weights start
};

Taps MakeTaps(int sourceSize, int targetSize) {
  Taps taps;
  const double step = static_cast<double>(sourceSize) / targetSize;
  // At least 1, or a growing picture's tent could fall between pixel centres: at step 0.5, a
  // centre of 1.0 would give the pixels at 0.5 and 1.5 no weight.
  const double support = std::max(1.0, step);
  for (int t = 0; t < targetSize; ++t) {
    const double centre = (t + 0.5) * step;
    // The range is cut at the picture's edges and may include pixels of weight 0. Going from 4 to
    // 2, target 0 has centre 1 and support 2, reads 0 to 3 and weighs them 0.75, 0.75, 0.25, 0.
    const int from = std::max(0, static_cast<int>(std::floor(centre - support)));
    const int to = std::min(sourceSize - 1, static_cast<int>(std::ceil(centre + support)));
    taps.first.push_back(from);
    taps.offset.push_back(taps.weights.size());
    double total = 0;
    const std::size_t start = taps.weights.size();
    for (int s = from; s <= to; ++s) {
      const double weight = std::max(0.0, 1.0 - std::abs(s + 0.5 - centre) / support);
      taps.weights.push_back(static_cast<float>(weight));
      total += weight;
    }
    // Dividing by the total (1.75 in that case, giving 3/7, 3/7, 1/7, 0) keeps brightness even and
    // makes up for taps lost at an edge.
    for (std::size_t i = start; i < taps.weights.size(); ++i)
      taps.weights[i] = total > 0 ? static_cast<float>(taps.weights[i] / total) : 0.0f;
    taps.count.push_back(to - from + 1);
  }
  return taps;
}

}  // namespace

void ResamplePremultiplied(std::span<const std::uint8_t> source, int sourceWidth, int sourceHeight,
                           std::span<std::uint8_t> target, int targetWidth, int targetHeight) {
  // Comes before MakeTaps, which divides by the target size. The cast makes the products size_t,
  // not int.
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0 ||
      source.size() != static_cast<std::size_t>(sourceWidth) * sourceHeight * 4 ||
      target.size() != static_cast<std::size_t>(targetWidth) * targetHeight * 4)
    throw std::invalid_argument("picture size");
  const Taps across = MakeTaps(sourceWidth, targetWidth);
  const Taps down = MakeTaps(sourceHeight, targetHeight);

  // Across first, into a buffer of the target's width and the source's height.
  std::vector<float> rows(static_cast<std::size_t>(targetWidth) * sourceHeight * 4);
  for (int y = 0; y < sourceHeight; ++y) {
    const std::uint8_t* in = source.data() + static_cast<std::size_t>(y) * sourceWidth * 4;
    float* out = rows.data() + static_cast<std::size_t>(y) * targetWidth * 4;
    for (int x = 0; x < targetWidth; ++x) {
      float sum[4] = {};
      const float* w = across.weights.data() + across.offset[x];
      for (int i = 0; i < across.count[x]; ++i) {
        const std::uint8_t* pixel = in + static_cast<std::size_t>(across.first[x] + i) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += w[i] * pixel[c];
      }
      std::copy(sum, sum + 4, out + static_cast<std::size_t>(x) * 4);
    }
  }
  for (int y = 0; y < targetHeight; ++y) {
    std::uint8_t* out = target.data() + static_cast<std::size_t>(y) * targetWidth * 4;
    const float* w = down.weights.data() + down.offset[y];
    for (int x = 0; x < targetWidth; ++x) {
      float sum[4] = {};
      for (int i = 0; i < down.count[y]; ++i) {
        const float* pixel =
            rows.data() + (static_cast<std::size_t>(down.first[y] + i) * targetWidth + x) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += w[i] * pixel[c];
      }
      // Colour never above alpha, whatever the rounding did: the result stays premultiplied.
      const auto alpha = static_cast<std::uint8_t>(std::clamp(std::lround(sum[3]), 0L, 255L));
      // If alpha rounds to 99 and a colour to 100, the colour is stored as 99.
      for (int c = 0; c < 3; ++c)
        out[x * 4 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, static_cast<long>(alpha)));
      out[x * 4 + 3] = alpha;
    }
  }
}

}  // namespace sljy::core
