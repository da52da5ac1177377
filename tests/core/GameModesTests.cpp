#include "core/GameModes.h"

#include <gtest/gtest.h>

namespace sljy::core {

namespace {

using core::GameMode;
using core::ModeChange;
using core::Placing;

constexpr GameMode kFull{true, true};
constexpr GameMode kNormal{false, true};
constexpr GameMode kFullScreen{true, false};
// Full screen reached from normal size and left without the button: not reachable by the buttons, but
// a state the rules must still answer.
constexpr GameMode kBarlessNormal{false, false};

struct Case {
  const char* name;
  ModeChange (*press)(GameMode) noexcept;
  GameMode from;
  ModeChange expected;
};

const Case kCases[] = {
    {"toggle from full goes to the normal place",
     core::ToggleNormalFull,
     kFull,
     {kNormal, Placing::NormalPlace}},
    {"toggle from normal covers the work area", core::ToggleNormalFull, kNormal, {kFull, Placing::WorkArea}},
    {"F11 from full hides the bar over the work area",
     core::ToggleFullScreen,
     kFull,
     {kFullScreen, Placing::WorkArea}},
    {"F11 from normal is full screen and full",
     core::ToggleFullScreen,
     kNormal,
     {kFullScreen, Placing::WorkArea}},
    {"F11 from full screen brings the bar back in place",
     core::ToggleFullScreen,
     kFullScreen,
     {kFull, Placing::Stay}},
    {"F11 without a bar in normal keeps normal",
     core::ToggleFullScreen,
     kBarlessNormal,
     {kNormal, Placing::Stay}},
};

TEST(GameModes, EachPressChangesTheModesAndPlacesTheWindow) {
  for (const Case& c : kCases) {
    const ModeChange got = c.press(c.from);
    EXPECT_EQ(got.next, c.expected.next) << c.name;
    EXPECT_EQ(got.placing, c.expected.placing) << c.name;
  }
}

TEST(GameModes, TwoF11PressesFromNormalEndFullWithTheBar) {
  // The normal size is not remembered by full screen: the second press leaves the window full.
  const ModeChange first = core::ToggleFullScreen(kNormal);
  const ModeChange second = core::ToggleFullScreen(first.next);
  EXPECT_EQ(second.next, kFull);
  EXPECT_EQ(second.placing, Placing::Stay);
}

TEST(GameModes, TheBossKeyFollowsWhatThePlayerSees) {
  EXPECT_EQ(core::BossKeyPressed(true), core::BossKeyStep::ToTray);
  EXPECT_EQ(core::BossKeyPressed(false), core::BossKeyStep::BackFromTray);
}

}  // namespace

}  // namespace sljy::core
