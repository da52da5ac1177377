/*
 * Checks the conversion from RGBA to premultiplied BGRA on each vector path that can run here.
 * PathNames lists the paths, Premultiply turns a name into a call, and Bgra wraps that call to
 * return a new buffer. The tests compare the results with fixed values, with the rounding formula
 * over all colour and alpha pairs, and an in-place run with one between separate buffers.
 */
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Premultiply.h"

namespace sljy::core {

using core::PremultiplyToBgra;
using core::VectorPath;

namespace {

using Pixels = std::vector<std::uint8_t>;

// The default choice and every vector code this processor can run.
std::vector<const char*> PathNames() {
  // SSE2 is listed without a question because every x86-64 processor has it. AVX2 must be asked
  // for, since running it without support ends the process with an illegal instruction.
  std::vector<const char*> names = {"default", "SSE2"};
  if (core::HasAvx2()) names.push_back("AVX2");
  return names;
}

void Premultiply(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> bgra, const std::string& path) {
  // "default" leaves the path argument out, so the library's own choice is tested as well.
  if (path == "default") {
    PremultiplyToBgra(rgba, bgra);
  } else {
    PremultiplyToBgra(rgba, bgra, path == "AVX2" ? VectorPath::Avx2 : VectorPath::Sse2);
  }
}

Pixels Bgra(const Pixels& rgba, const std::string& path) {
  // The 0xcd filling makes a pixel that was never written stand out where zero is expected.
  Pixels out(rgba.size(), 0xcd);
  Premultiply(rgba, out, path);
  return out;
}

// 21 copies of a pixel: a block of sixteen, a group of four and a single one go through different code.
Pixels Repeated(const Pixels& pixel) {
  Pixels out;
  for (int i = 0; i < 21; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

}  // namespace

TEST(Premultiply, RoundsToNearestAtTheEdgesOfAlpha) {
  struct Case {
    int c, a, expected;
  };
  // 255 is odd, so no product lies exactly halfway between two results. With alpha 1, colour 127
  // gives 0.498 and becomes 0, while 128 gives 0.502 and becomes 1.
  const Case cases[] = {
      {255, 0, 0},     {1, 0, 0},       {127, 1, 0}, {128, 1, 1},     {255, 1, 1},     {1, 127, 0},
      {2, 127, 1},     {255, 127, 127}, {1, 128, 1}, {127, 128, 64},  {255, 128, 128}, {128, 254, 127},
      {200, 254, 199}, {255, 254, 254}, {0, 255, 0}, {128, 255, 128}, {255, 255, 255},
  };
  for (const char* path : PathNames()) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << path << ": c=" << k.c << " a=" << k.a);
      const auto c = static_cast<std::uint8_t>(k.c), a = static_cast<std::uint8_t>(k.a);
      const auto e = static_cast<std::uint8_t>(k.expected);
      // The three colours are equal, so a wrong channel order cannot disturb this test of
      // rounding.
      EXPECT_EQ(Bgra(Repeated({c, c, c, a}), path), Repeated({e, e, e, a}));
    }
  }
}

TEST(Premultiply, EveryColourAndAlphaPairFollowsTheFormula) {
  // Pixel k holds c = k % 256 and alpha k / 256; the other two channels carry c through a
  // different permutation so that every channel position meets every pair. Three more pixels
  // at the end take the code that finishes a picture.
  Pixels rgba;
  // The casts keep the low eight bits, so the three extra pixels wrap round to colours 0, 1 and 2
  // with alpha 0. As 65536 is a multiple of 16, they fall outside the full blocks.
  for (unsigned k = 0; k < 65536 + 3; ++k) {
    const auto c = static_cast<std::uint8_t>(k), a = static_cast<std::uint8_t>(k >> 8);
    rgba.insert(rgba.end(), {c, static_cast<std::uint8_t>(255 - c), static_cast<std::uint8_t>(c ^ 0x5a), a});
  }
  // Adding 127 before the integer division rounds to nearest: 128 * 1 + 127 = 255 gives 1, and 127
  // * 1 + 127 = 254 gives 0.
  const auto expect = [](unsigned c, unsigned a) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
  for (const char* path : PathNames()) {
    SCOPED_TRACE(path);
    const Pixels bgra = Bgra(rgba, path);
    int mismatches = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      const unsigned a = rgba[i + 3];
      const bool ok = bgra[i] == expect(rgba[i + 2], a) && bgra[i + 1] == expect(rgba[i + 1], a) &&
                      bgra[i + 2] == expect(rgba[i], a) && bgra[i + 3] == a;
      // Counting goes on after the fifth message, so a broken path reports its total without
      // printing thousands of lines.
      if (!ok && ++mismatches <= 5)
        ADD_FAILURE() << "pixel " << i / 4 << " (c=" << rgba[i] << ", a=" << a << ")";
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(Premultiply, SwapsRedAndBlueAndKeepsAlpha) {
  for (const char* path : PathNames()) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Bgra(Repeated({10, 20, 30, 255}), path), Repeated({30, 20, 10, 255}));
    EXPECT_EQ(Bgra(Repeated({200, 100, 50, 0}), path), Repeated({0, 0, 0, 0}));
    // Blue is 51 * 153 / 255 = 30.6, rounded to 31; red 255 becomes the alpha itself, 153.
    EXPECT_EQ(Bgra(Repeated({255, 0, 51, 153}), path), Repeated({31, 0, 153, 153}));
  }
}

TEST(Premultiply, OneTranslucentPixelAmongOpaqueOnesIsScaled) {
  for (const char* path : PathNames()) {
    // The translucent pixel visits each position, so code that calls a block opaque after looking
    // at only some of its alphas fails at one of them.
    for (std::size_t at = 0; at < 21; ++at) {
      SCOPED_TRACE(testing::Message() << path << ": pixel " << at);
      Pixels rgba = Repeated({200, 100, 50, 255}), expected = Repeated({50, 100, 200, 255});
      rgba[4 * at + 3] = 128;
      // Blue comes first in the output: 50 * 128 / 255 = 25.1, then green 50.2 and red 100.4.
      expected[4 * at] = 25;
      expected[4 * at + 1] = 50;
      expected[4 * at + 2] = 100;
      expected[4 * at + 3] = 128;
      EXPECT_EQ(Bgra(rgba, path), expected);
    }
  }
}

TEST(Premultiply, WorksInPlace) {
  Pixels rgba;
  // Pixels 0 to 16 are opaque and 17 to 20 translucent, so the block of sixteen is all opaque and
  // the group of four after it is mixed.
  for (int i = 0; i < 21; ++i)
    rgba.insert(rgba.end(), {200, 100, 50, static_cast<std::uint8_t>(i < 17 ? 255 : 128)});
  for (const char* path : PathNames()) {
    SCOPED_TRACE(path);
    const Pixels expected = Bgra(rgba, path);
    // A new copy for each path, because the call overwrites its own input.
    Pixels buffer = rgba;
    Premultiply(buffer, buffer, path);
    EXPECT_EQ(buffer, expected);
  }
}

TEST(Premultiply, RefusesSpansThatAreNotTheSameWholePixels) {
  Pixels rgba(8), shorter(4), ragged(7);
  EXPECT_THROW(PremultiplyToBgra(rgba, shorter), std::invalid_argument);
  // The same seven bytes serve as source and target, so the lengths agree and only the incomplete
  // pixel can be the reason to throw.
  EXPECT_THROW(PremultiplyToBgra(ragged, ragged), std::invalid_argument);
  EXPECT_NO_THROW(PremultiplyToBgra({}, {}));
}

}  // namespace sljy::core
