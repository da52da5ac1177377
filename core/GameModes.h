// The game window's modes as every shell has them: full (over its monitor's work area) or normal
// (1000x700 at its own place), with or without its title bar (full screen), and hidden into the tray
// by the boss key. The shells keep the state; these say what a press changes and where the window goes.
#pragma once

namespace sljy::core {

struct GameMode {
  bool full = true;
  bool titleBar = true;
  friend constexpr bool operator==(const GameMode&, const GameMode&) = default;
};

enum class Placing {
  Stay,         // where and as large as it is
  WorkArea,     // over the work area; the place it had becomes the normal place
  NormalPlace,  // 1000x700 at the normal place
};

struct ModeChange {
  GameMode next;
  Placing placing = Placing::Stay;
  friend constexpr bool operator==(const ModeChange&, const ModeChange&) = default;
};

// The normal/full button: full goes back to the normal size and place, normal goes over the work area.
constexpr ModeChange ToggleNormalFull(GameMode mode) noexcept {
  return {{!mode.full, mode.titleBar}, mode.full ? Placing::NormalPlace : Placing::WorkArea};
}

// F11: away with the title bar and over the work area, full from then on; again, the title bar
// comes back where the window is.
constexpr ModeChange ToggleFullScreen(GameMode mode) noexcept {
  if (mode.titleBar) return {{true, false}, Placing::WorkArea};
  return {{mode.full, true}, Placing::Stay};
}

enum class BossKeyStep { ToTray, BackFromTray };

// F10 follows what the player sees: a window on the screen goes into the tray, any other comes back.
constexpr BossKeyStep BossKeyPressed(bool windowVisible) noexcept {
  return windowVisible ? BossKeyStep::ToTray : BossKeyStep::BackFromTray;
}

}  // namespace sljy::core
