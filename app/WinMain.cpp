// The process entry: install, create the four windows in their fixed order, run until the
// taskbar host closes.
#include <windows.h>

#include "Install.h"
#include "game/GameView.h"
#include "hostwindows/Unit3.h"
#include "hostwindows/Unit6.h"
#include "launcher/LoginView.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ui::TApplication application;
  ui::RunGuarded([] {
    app::InstallCopyAndShortcut();
    ui::Application->Initialize();
    ui::Application->MainFormOnTaskBar = true;
    // The first form is the main form; the launcher exists before the game window, whose
    // construction may already hand a game over to it.
    ui::Application->CreateForm(Form6);
    ui::Application->CreateForm(Form3);
    ui::Application->CreateForm(Form1);
    ui::Application->CreateForm(Form2);
    ui::Application->Run();
  });
  // After the loop, and as well after a start-up that ended with the error box.
  TForm1::RemoveKeyedPermissions();
  return 0;
}
