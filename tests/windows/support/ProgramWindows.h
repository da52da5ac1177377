// The program's windows made as the process entry makes them: the application object with
// MainFormOnTaskBar, then the taskbar host, the backdrop, the launcher and (by default) the game window.
#pragma once

#include <optional>

#include "windows/app/Wiring.h"
#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/ui/Application.h"

namespace sljy::win::test_support {

struct ProgramWindows {
  explicit ProgramWindows(bool withGameWindow = true);

  hostwindows::TaskbarHost* TaskbarHost() const noexcept { return windows->TaskbarHost(); }
  hostwindows::Backdrop* Backdrop() const noexcept { return windows->Backdrop(); }
  launcher::LauncherWindow* Launcher() const noexcept { return windows->Launcher(); }
  game::GameWindow* Game() const noexcept { return windows->Game(); }

  ui::TApplication app;
  std::optional<win::app::ProgramWindows> windows;  // gone before the application
};

}  // namespace sljy::win::test_support
