// The program's windows made as the process entry makes them: the application object with
// MainFormOnTaskBar, then the taskbar host, the backdrop, the launcher and (by default) the game window.
#pragma once

#include "windows/ui/Application.h"

namespace sljy::win::test_support {

struct ProgramWindows {
  explicit ProgramWindows(bool withGameWindow = true);
  ui::TApplication app;
};

}  // namespace sljy::win::test_support
