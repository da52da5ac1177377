#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/Resample.h"

namespace sljy::core {

using core::ResamplePremultiplied;

namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels Resampled(const Pixels& source, int sw, int sh, int tw, int th) {
  Pixels target(static_cast<size_t>(tw) * th * 4);
  ResamplePremultiplied(source, sw, sh, target, tw, th);
  return target;
}

Pixels Filled(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
  Pixels p;
  for (int i = 0; i < w * h; ++i) p.insert(p.end(), {b, g, r, a});
  return p;
}

}  // namespace

TEST(Resample, TheSameSizeIsACopy) {
  Pixels source;
  for (int i = 0; i < 7 * 5 * 4; ++i) source.push_back(static_cast<std::uint8_t>(i * 37 % 256));
  for (size_t i = 0; i < source.size(); i += 4) {
    source[i + 3] = 255;  // opaque, so every colour is a valid premultiplied one
  }
  EXPECT_EQ(Resampled(source, 7, 5, 7, 5), source);
}

TEST(Resample, AFlatPictureStaysFlatAtEveryScale) {
  const Pixels source = Filled(44, 29, 40, 80, 120, 200);
  for (const auto& [w, h] : {std::pair{66, 44}, {55, 36}, {88, 58}, {47, 31}, {30, 20}})
    EXPECT_EQ(Resampled(source, 44, 29, w, h), Filled(w, h, 40, 80, 120, 200)) << w << "x" << h;
}

TEST(Resample, ShrinkingByTwoAveragesNeighbours) {
  // Black and white columns: half size is a mid grey, not one of the two (nearest neighbour).
  Pixels source;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t v = x % 2 ? 255 : 0;
      source.insert(source.end(), {v, v, v, 255});
    }
  const Pixels half = Resampled(source, 8, 4, 4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 1; x < 3; ++x) {  // inner columns: the edges see fewer taps
      const size_t i = (static_cast<size_t>(y) * 4 + x) * 4;
      EXPECT_NEAR(half[i], 128, 1) << x << "," << y;
      EXPECT_EQ(half[i + 3], 255);
    }
}

TEST(Resample, SoftEdgesStayPremultiplied) {
  // A transparent half beside an opaque bright half: at every size no colour exceeds its alpha.
  Pixels source;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const std::uint8_t a = x < 5 ? 0 : 255;
      source.insert(source.end(), {a, a, a, a});
    }
  for (const int size : {3, 7, 13, 15, 20}) {
    const Pixels out = Resampled(source, 10, 10, size, size);
    for (size_t i = 0; i < out.size(); i += 4)
      for (int c = 0; c < 3; ++c) ASSERT_LE(out[i + c], out[i + 3]) << size << " at " << i;
    EXPECT_EQ(out[3], 0);                 // the far left stays clear
    EXPECT_EQ(out[out.size() - 1], 255);  // the far right stays solid
  }
}

TEST(Resample, WrongSizesAreRefused) {
  const Pixels source = Filled(4, 4, 0, 0, 0, 0);
  Pixels target(3 * 3 * 4);
  EXPECT_THROW(ResamplePremultiplied(source, 4, 5, target, 3, 3), std::invalid_argument);
  EXPECT_THROW(ResamplePremultiplied(source, 4, 4, target, 3, 4), std::invalid_argument);
  EXPECT_THROW(ResamplePremultiplied(source, 0, 0, target, 3, 3), std::invalid_argument);
}

}  // namespace sljy::core
