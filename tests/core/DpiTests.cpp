/*
 * Checks the scaling of design units, where 96 dpi is one pixel per unit, and the choices built on
 * it. ScaleToDpi rounds single values, and ScaleBounds must keep neighbouring boxes joined after
 * that rounding. FitDpi is checked against ScaleToDpi itself, so a change in the rounding also
 * moves the expected fits. ArtworkScaleFor picks the picture set in per cent for a dpi.
 */
#include <gtest/gtest.h>

#include "core/Dpi.h"

using namespace sljy::core;

TEST(Dpi, UnitsScaleToTheNearestPixelHalvesAwayFromZero) {
  struct Case {
    int units, dpi, pixels;
  };
  const Case cases[] = {
      {30, 96, 30},
      {30, 120, 38},
      {30, 144, 45},
      {30, 192, 60},  // 37.5 rounds up
      {3, 144, 5},
      {27, 144, 41},
      {1, 120, 1},
      {2, 120, 3},  // 4.5, 40.5, 1.25, 2.5
      {1200, 144, 1800},
      {700, 144, 1050},
      {0, 144, 0},
      {-3, 144, -5},            // symmetric about zero
      {1000000, 480, 5000000},  // no overflow on the way
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleToDpi(c.units, c.dpi), c.pixels) << c.units << " at " << c.dpi;
}

// The edges are scaled and the size is their difference. At 144 dpi the left edge 940.5 becomes
// 941 and the right edge is 981, so the width is 40, though 27 units alone would round to 41.
TEST(Dpi, NeighboursStillMeetAfterScaling) {
  // Two pictures side by side at 627 and 654: scaling sizes alone would leave a gap at 150 %.
  const ScaledBounds a = ScaleBounds({627, 1, 27, 27}, 144);
  const ScaledBounds b = ScaleBounds({654, 1, 28, 27}, 144);
  EXPECT_EQ(a.left + a.width, b.left);
  EXPECT_EQ(a.left, 941);
  EXPECT_EQ(a.width, 40);
  EXPECT_EQ(b.width, 42);
  EXPECT_EQ(a.top, 2);
  EXPECT_EQ(a.height, 40);
  const ScaledBounds same = ScaleBounds({463, 177, 636, 418}, 96);
  EXPECT_EQ(same.left, 463);
  EXPECT_EQ(same.top, 177);
  EXPECT_EQ(same.width, 636);
  EXPECT_EQ(same.height, 418);
}

TEST(Dpi, FitDpiIsTheHighestDpiAtWhichTheDesignFits) {
  struct Case {
    const char* what;
    int dpi, areaWidth, areaHeight, fit;
  };
  // For 1920 by 1040 the height decides: 700 units are 1035 pixels at 142 dpi but 1043 at 143.
  const Case cases[] = {
      {"fits at 100 %", 96, 1280, 1024, 96},
      {"fits at 150 % on a large screen", 144, 2560, 1400, 144},
      {"150 % on 1920x1080 with a taskbar: too tall", 144, 1920, 1040, 142},
      {"150 % on 1280x1024: too wide", 144, 1280, 1024, 102},
      {"exactly the work area", 144, 1800, 1050, 144},
      {"one pixel short", 144, 1800, 1049, 143},
      {"100 % on a netbook", 96, 1024, 568, 77},
      {"no room at all", 96, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fit = FitDpi(1200, 700, c.dpi, c.areaWidth, c.areaHeight);
    EXPECT_EQ(fit, c.fit);
    // A fit of 1 is the lower limit and may still be too large: with no room at all, 1200 units at
    // 1 dpi are 13 pixels.
    if (fit > 1) {
      EXPECT_LE(ScaleToDpi(1200, fit), c.areaWidth);
      EXPECT_LE(ScaleToDpi(700, fit), c.areaHeight);
    }
    // One dpi more must break a limit, which proves the result is the highest and not just one
    // that fits.
    if (fit < c.dpi)
      EXPECT_TRUE(ScaleToDpi(1200, fit + 1) > c.areaWidth || ScaleToDpi(700, fit + 1) > c.areaHeight);
  }
  // The aspect stays within a pixel's rounding.
  const int fit = FitDpi(1200, 700, 144, 1920, 1040);
  EXPECT_NEAR(ScaleToDpi(1200, fit) * 700.0 / 1200.0, ScaleToDpi(700, fit), 1.0);
}

// 102 dpi is 106.25 %, so the 100 % set would be too coarse and 150 is taken. Above 192 dpi the
// answer stays at 200.
TEST(Dpi, ArtworkScaleIsTheCoarsestAtLeastAsFine) {
  EXPECT_EQ(ArtworkScaleFor(96), 100);
  EXPECT_EQ(ArtworkScaleFor(72), 100);
  EXPECT_EQ(ArtworkScaleFor(102), 150);
  EXPECT_EQ(ArtworkScaleFor(120), 150);
  EXPECT_EQ(ArtworkScaleFor(144), 150);
  EXPECT_EQ(ArtworkScaleFor(145), 200);
  EXPECT_EQ(ArtworkScaleFor(192), 200);
  EXPECT_EQ(ArtworkScaleFor(288), 200);
}
