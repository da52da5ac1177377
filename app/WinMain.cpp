// The process entry: install, create the four windows in their fixed order, run until the
// taskbar host closes.
#include <windows.h>

#include "Install.h"
#include "Wiring.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ui::TApplication application;
  ui::RunGuarded([] {
    app::InstallCopyAndShortcut();
    ui::Application->Initialize();
    ui::Application->MainFormOnTaskBar = true;
    // The first form is the main form; the launcher exists before the game window, whose
    // construction may already hand a game over to it.
    app::CreateProgramWindows(*ui::Application);
    ui::Application->Run();
  });
  return 0;
}
