// The wiring of the Linux launcher: the browser engine's shared context with the player's data, the
// launcher and game windows, the tray and the hot keys, and what they ask of each other.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "linux/Owners.h"

namespace shell {

class GameWindow;
class LauncherWindow;
class Tray;
class HotKeys;

// Where the program keeps its files: the installed copy and the WebKit data (cookies, local storage)
// under the data folder, WebKit's caches under the cache folder.
struct Folders {
  std::string data;          // $XDG_DATA_HOME/brindle/SLJYGame
  std::string cache;         // $XDG_CACHE_HOME/brindle/SLJYGame
  std::string applications;  // $XDG_DATA_HOME/applications
  std::string desktop;       // the desktop folder; empty where there is none
  std::string autostart;     // $XDG_CONFIG_HOME/autostart
  static Folders ForUser();
  std::string WebKitData() const { return data + "/webkit"; }
  std::string WebKitCache() const { return cache + "/webkit"; }
};

class Program {
 public:
  explicit Program(Folders folders);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const Folders& Paths() const { return folders_; }
  WebKitWebContext* Context() const { return context_.get(); }
  LauncherWindow& Launcher() { return *launcher_; }
  GameWindow& Game() { return *game_; }
  Tray& TrayIcon() { return *tray_; }
  HotKeys& Keys() { return *hotKeys_; }

  // Opens the address in the game window over the work area and hides the launcher.
  void HandOff(const std::string& address);
  // Clears everything WebKit caches and stores except cookies, so the player stays logged in.
  // `done` runs when WebKit has finished.
  void Purge(std::function<void()> done = {});
  // Whether the login (WebKit's cookie store) can be written: on a full or read-only disk the player
  // would be logged out at every start without a word.
  bool LoginStorable() const { return loginStorable_; }
  // A second start of the launcher: the window the player was using comes to the front; a game hidden
  // by the boss key comes back.
  void BringToFront();
  // Ends the program (the main loop's end; tests watch it).
  void Quit();
  void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }
  // The system-wide F10/F11: grabbed on X11, bound through the desktop's portal on Wayland, or the
  // message that they are window shortcuts only. Held only while the game window has a game (shown or
  // in the tray): before the first game and after the player closed it, F10/F11 belong to the other
  // programs.
  void GrabHotKeys();
  // The game window was handed a game / has given it up (closed, back to the launcher).
  void GameStarted();
  void GameEnded();
  bool HasGame() const { return hasGame_; }

 private:
  Folders folders_;
  GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<GameWindow> game_;
  std::unique_ptr<LauncherWindow> launcher_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<HotKeys> hotKeys_;
  std::function<void()> quit_;
  bool loginStorable_ = true;
  bool hotKeysWanted_ = false;
  bool hasGame_ = false;
};

}  // namespace shell
