// The flows between the launcher and the game window, as every shell runs them: a page handed to the
// game window, leaving the game, and the boss key. The order of the steps and the decisions are here;
// each shell fills in the steps with its own calls (the window that starts a flow gives them).
#pragma once

#include "core/GameModes.h"
#include "core/Texts.h"

namespace sljy::core {

// Address is the shell's text: std::wstring on Windows, UTF-8 std::string on Linux.
template <typename Address>
class HandOffSteps {
 public:
  virtual void ShowGameOverWorkArea() = 0;
  virtual void OpenInGame(const Address& address) = 0;
  virtual void HideLauncher() = 0;
  // What the shell holds only while a game runs (the Linux shell's key grab).
  virtual void GameStarted() = 0;

 protected:
  ~HandOffSteps() = default;
};

// The play page, or a login address, goes to the game window, which comes up over the work area
// before it loads; the launcher goes once the game window is there, so the player never sees neither.
template <typename Address>
void HandOffToGame(HandOffSteps<Address>& steps, const Address& address) {
  steps.ShowGameOverWorkArea();
  steps.OpenInGame(address);
  steps.HideLauncher();
  steps.GameStarted();
}

class LeaveGameSteps {
 public:
  // The player's question, in the shell's own message box; true on OK.
  virtual bool Confirmed(const Text& question) = 0;
  virtual void HideGame() = 0;
  // The game page goes: a blank page ends its sound, its timers and its connection.
  virtual void EndGamePage() = 0;
  virtual void GameEnded() = 0;
  // The launcher shows again with the portal's home page.
  virtual void ShowLauncherHome() = 0;

 protected:
  ~LeaveGameSteps() = default;
};

// The game window's close button: asked first, then the game ends and the launcher comes back.
inline void LeaveGame(LeaveGameSteps& steps) {
  if (!steps.Confirmed(texts::kConfirmLeaveGame)) return;
  steps.HideGame();
  steps.EndGamePage();
  steps.GameEnded();
  steps.ShowLauncherHome();
}

class BossKeySteps {
 public:
  // The game window is where the player sees it: shown, and neither minimised nor in the tray.
  virtual bool GameOnScreen() const = 0;
  virtual void HideGameToTray() = 0;
  virtual void RestoreGameFromTray() = 0;

 protected:
  ~BossKeySteps() = default;
};

// F10, from anywhere: a game on the screen goes into the tray, any other comes back.
inline void PressBossKey(BossKeySteps& steps) {
  if (BossKeyPressed(steps.GameOnScreen()) == BossKeyStep::ToTray)
    steps.HideGameToTray();
  else
    steps.RestoreGameFromTray();
}

}  // namespace sljy::core
