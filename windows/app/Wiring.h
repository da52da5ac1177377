// The one place that knows all four windows: it makes them in their fixed order, holds them, and
// connects each to the others through the peers it hands them.
#pragma once

#include "windows/common/Peers.h"
#include "windows/ui/Application.h"

namespace sljy::win {
namespace game {
class GameWindow;
}
namespace hostwindows {
class Backdrop;
class TaskbarHost;
}  // namespace hostwindows
namespace launcher {
class LauncherWindow;
}
}  // namespace sljy::win

namespace sljy::win::app {

class ProgramWindows {
 public:
  // The taskbar host, the backdrop, the launcher and (unless told otherwise) the game window, in this
  // order; the first is the application's main window. With the game window made, a start by key
  // asks for its game. Each window reaches the others only once its own construction has ended.
  explicit ProgramWindows(ui::TApplication& application, bool withGameWindow = true);
  // The game window first, the taskbar host last; each is gone for the others before its window goes.
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  // Null while the window does not exist.
  hostwindows::TaskbarHost* TaskbarHost() const noexcept { return taskbarHost_.get(); }
  hostwindows::Backdrop* Backdrop() const noexcept { return backdrop_.get(); }
  launcher::LauncherWindow* Launcher() const noexcept { return launcher_.get(); }
  game::GameWindow* Game() const noexcept { return game_.get(); }

  // What the windows are handed; a peer of a missing window does nothing.
  const common::WindowPeers& Peers() const noexcept { return peers_; }

 private:
  class LauncherLink;
  class GameLink;
  class BackdropLink;
  class TaskbarHostLink;

  // Declared before the windows: the peers outlive them, since a window going still calls them.
  std::unique_ptr<LauncherLink> launcherLink_;
  std::unique_ptr<GameLink> gameLink_;
  std::unique_ptr<BackdropLink> backdropLink_;
  std::unique_ptr<TaskbarHostLink> taskbarHostLink_;
  common::WindowPeers peers_;

  ui::TFormPtr<hostwindows::TaskbarHost> taskbarHost_;
  ui::TFormPtr<hostwindows::Backdrop> backdrop_;
  ui::TFormPtr<launcher::LauncherWindow> launcher_;
  ui::TFormPtr<game::GameWindow> game_;
};

}  // namespace sljy::win::app
