// The wiring of the Linux launcher: the browser engine's shared context with the player's data, the
// launcher and game windows, the tray and the hot keys, each handed its peers. The only unit that knows
// them all.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "core/GameFlows.h"
#include "linux/Folders.h"
#include "linux/Owners.h"
#include "linux/Peers.h"

namespace sljy::gtk {

class GameWindow;
class LauncherWindow;
class Tray;
class HotKeys;

class Program final : public ProgramPeer, private core::HandOffSteps<std::string> {
 public:
  explicit Program(Folders folders);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const Folders& Paths() const override { return folders_; }
  WebKitWebContext* Context() const override { return context_.get(); }
  LauncherWindow& Launcher() { return *launcher_; }
  GameWindow& Game() { return *game_; }
  Tray& TrayIcon() { return *tray_; }
  HotKeys& Keys() { return *hotKeys_; }

  // Opens the address in the game window over the work area and hides the launcher.
  void HandOff(const std::string& address) override;
  // Clears everything WebKit caches and stores except cookies, so the player stays logged in.
  // `done` runs when WebKit has finished.
  void Purge(std::function<void()> done = {}) override;
  // Whether the login (WebKit's cookie store) can be written: on a full or read-only disk the player
  // would be logged out at every start without a word.
  bool LoginStorable() const { return loginStorable_; }
  // A second start of the launcher: the window the player was using comes to the front; a game hidden
  // by the boss key or minimised comes back. `activationToken` is the second start's token from its
  // desktop (empty when it had none): with it the desktop lets the window take the focus.
  void BringToFront(const std::string& activationToken = {});
  // Ends the program (the main loop's end; tests watch it).
  void Quit() override;
  void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }
  // The system-wide F10/F11: grabbed on X11, bound through the desktop's portal on Wayland, or the
  // message that they are window shortcuts only. Held only while the game window has a game (shown or
  // in the tray): before the first game and after the player closed it, F10/F11 belong to the other
  // programs.
  void GrabHotKeys();
  // The game window was handed a game / has given it up (closed, back to the launcher).
  void GameStarted() override;
  void GameEnded() override;
  bool HasGame() const override { return hasGame_; }

 private:
  // The steps of the hand-off.
  void ShowGameOverWorkArea() override;
  void OpenInGame(const std::string& address) override;
  void HideLauncher() override;

  class LauncherLink;
  class GameLink;
  class TrayLink;

  Folders folders_;
  GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<LauncherLink> launcherLink_;
  std::unique_ptr<GameLink> gameLink_;
  std::unique_ptr<TrayLink> trayLink_;
  std::unique_ptr<GameWindow> game_;
  std::unique_ptr<LauncherWindow> launcher_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<HotKeys> hotKeys_;
  std::function<void()> quit_;
  bool loginStorable_ = true;
  bool hotKeysWanted_ = false;
  bool hasGame_ = false;
};

}  // namespace sljy::gtk
