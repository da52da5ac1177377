/*
 * Tests the arithmetic that places windows and title bar buttons: the bounds taken from a work
 * area, the offset that centres one length in another, and the left edges of the buttons at a
 * given DPI. The functions take plain numbers and rectangles, so no window or screen is needed.
 */
#include <gtest/gtest.h>

#include "core/Placement.h"

using namespace sljy::core;

TEST(Placement, WorkAreaPlacementFollowsTheTaskbarAlongTheBottomOnly) {
  struct Case {
    const char* what;
    Rect area;
    bool hasTaskbar;
    Rect taskbar;
    Bounds expected;
  };
  // In each row the expected bounds are the work area itself, with right and bottom turned into
  // height and width: below a taskbar at the top, 1080 - 40 = 1040 remain. The auto-hidden bar
  // overlaps the area by two pixels and takes nothing off it.
  const Case cases[] = {
      {"bottom taskbar", {0, 0, 1920, 1040}, true, {0, 1040, 1920, 1080}, {0, 0, 1920, 1040}},
      {"bottom taskbar wider than the area",
       {0, 0, 1366, 728},
       true,
       {-2, 728, 1368, 770},
       {0, 0, 1366, 728}},
      {"no taskbar window", {0, 0, 1280, 1024}, false, {}, {0, 0, 1280, 1024}},
      {"empty taskbar rectangle", {0, 0, 1280, 1024}, true, {0, 0, 0, 0}, {0, 0, 1280, 1024}},
      {"taskbar at the top", {0, 40, 1920, 1080}, true, {0, 0, 1920, 40}, {0, 40, 1920, 1040}},
      {"taskbar at the left", {60, 0, 1920, 1080}, true, {0, 0, 60, 1080}, {60, 0, 1860, 1080}},
      {"taskbar at the right", {0, 0, 1860, 1080}, true, {1860, 0, 1920, 1080}, {0, 0, 1860, 1080}},
      {"auto-hidden taskbar at the bottom",
       {0, 0, 1920, 1080},
       true,
       {0, 1078, 1920, 1118},
       {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null pointer stands for a missing taskbar window, which is a different case from an empty
    // rectangle.
    const Bounds b = WorkAreaPlacement(c.area, c.hasTaskbar ? &c.taskbar : nullptr);
    EXPECT_EQ(b.left, c.expected.left);
    EXPECT_EQ(b.top, c.expected.top);
    EXPECT_EQ(b.width, c.expected.width);
    EXPECT_EQ(b.height, c.expected.height);
  }
}

TEST(Placement, CentredOffsetDropsEachHalfsRemainder) {
  EXPECT_EQ(CentredOffset(1366, 1200), 83);
  // 682 - 600 = 82, the lost half pixel going to the right.
  EXPECT_EQ(CentredOffset(1365, 1200), 82);
  EXPECT_EQ(CentredOffset(728, 700), 14);
  EXPECT_EQ(CentredOffset(1024, 700), 162);
  // Content wider than its container starts to the left of it, so callers must expect a negative
  // offset.
  EXPECT_EQ(CentredOffset(800, 1200), -200);
}

TEST(Placement, TitleBarButtonsStandFromTheRightEdge) {
  const TitleBarLefts shown = LayOutTitleBar(1920, TitleBarWidths{}, false, 0);
  EXPECT_EQ(shown.close, 1889);
  EXPECT_EQ(shown.toggle, 1859);
  EXPECT_EQ(shown.minimise, 1828);
  EXPECT_EQ(shown.bossKey, 1798);
  EXPECT_EQ(shown.refresh, 1750);
  EXPECT_EQ(shown.clearCache, 1709);
  EXPECT_EQ(shown.service, 1668);
  EXPECT_EQ(shown.community, 1627);
  EXPECT_EQ(shown.payment, 1586);

  // Without the close button everything else moves 31 to the right; close keeps its place.
  const TitleBarLefts hidden = LayOutTitleBar(1920, TitleBarWidths{}, true, 1889);
  EXPECT_EQ(hidden.close, 1889);
  EXPECT_EQ(hidden.toggle, 1890);
  EXPECT_EQ(hidden.payment, 1617);

  // Nothing is clamped.
  EXPECT_EQ(LayOutTitleBar(300, TitleBarWidths{}, false, 0).payment, -34);
}

TEST(Placement, TitleBarAtOtherDpisScalesTheSpacesByTheSameRule) {
  // At 150 %: the pictures as the controls scale them, spaces of 5 (4.5) and a gap of 15.
  const TitleBarWidths widths{42, 40, 42, 41, 57, 57, 57, 57, 57};
  // The lefts are worked out from the right edge: close is 1920 - 42 - 5 = 1873 and toggle 1873 -
  // 40 - 5 = 1828. Refresh stands off by the gap instead of the space: 1735 - 57 - 15 = 1663.
  const TitleBarLefts x = LayOutTitleBar(1920, widths, false, 0, 144);
  EXPECT_EQ(x.close, 1873);
  EXPECT_EQ(x.toggle, 1828);
  EXPECT_EQ(x.minimise, 1781);
  EXPECT_EQ(x.bossKey, 1735);
  EXPECT_EQ(x.refresh, 1663);
  EXPECT_EQ(x.clearCache, 1601);
  EXPECT_EQ(x.payment, 1415);
  // At 96 DPI the spaces are the form's own.
  EXPECT_EQ(LayOutTitleBar(1920, TitleBarWidths{}, false, 0, 96).payment, 1586);
}
