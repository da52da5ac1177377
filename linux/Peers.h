// What each Linux window asks of the other windows and of the program. The windows know one another
// only through these, as the Windows windows do through common/Peers.h; the wiring (linux/Program)
// connects them to the real ones.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "linux/Folders.h"

namespace sljy::gtk {

// Who would show a tray icon now.
enum class TrayHost {
  Absent,
  StatusNotifier,  // a StatusNotifierItem host registered with the watcher
  XEmbed,          // no watcher, but an XEmbed tray manager on the X11 screen
};

// The launcher window.
class LauncherPeer {
 public:
  virtual void Show() = 0;
  virtual void GoHome() = 0;
  // The player's way out: asks first, then ends the program.
  virtual void QuitCommand() = 0;

 protected:
  ~LauncherPeer() = default;
};

// The game window.
class GamePeer {
 public:
  virtual void SetTitleText(const char* title) = 0;
  virtual void RestoreFromTray() = 0;
  // The icon was not taken by any tray host in time.
  virtual void TrayUnseen() = 0;
  virtual void BossKeyToggle() = 0;
  virtual void ToggleFullScreen() = 0;
  virtual void Refresh() = 0;
  virtual void ClearCache() = 0;
  virtual void EnableAutoRun() = 0;

 protected:
  ~GamePeer() = default;
};

// The tray icon of a game hidden by the boss key.
class TrayPeer {
 public:
  virtual TrayHost FindHost() const = 0;
  virtual void Add() = 0;
  virtual void Remove() = 0;

 protected:
  ~TrayPeer() = default;
};

// What the program keeps for all its windows.
class ProgramPeer {
 public:
  virtual const Folders& Paths() const = 0;
  // The browser engine's context with the player's data.
  virtual WebKitWebContext* Context() const = 0;
  // Clears everything WebKit caches and stores except cookies; `done` runs when WebKit has finished.
  virtual void Purge(std::function<void()> done = {}) = 0;
  // Opens the address in the game window over the work area and hides the launcher.
  virtual void HandOff(const std::string& address) = 0;
  // The game window has given its game up (closed, back to the launcher).
  virtual void GameEnded() = 0;
  virtual bool HasGame() const = 0;
  virtual void Quit() = 0;

 protected:
  ~ProgramPeer() = default;
};

struct ShellPeers {
  LauncherPeer& launcher;
  GamePeer& game;
  TrayPeer& tray;
  ProgramPeer& program;
};

}  // namespace sljy::gtk
