// Process entry of the Linux launcher.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "linux/Desktop.h"
#include "linux/Dialogs.h"
#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/LoginService.h"
#include "linux/Owners.h"
#include "linux/Program.h"

int main(int argc, char** argv) {
  const bool display = gtk_init_check(&argc, &argv);
  const shell::Folders folders = shell::Folders::ForUser();
  if (argc > 1 && std::strcmp(argv[1], "--uninstall") == 0) {
    if (display) {
      shell::RunGuarded([&folders] { shell::Uninstall(folders); });
    } else {
      // Nobody to ask: the login stays.
      shell::Uninstall(folders, [] { return false; });
      std::fputs("sljy: removed; the browser data (with the login) was kept\n", stderr);
    }
    return 0;
  }
  if (!display) {
    std::fputs("sljy: no display to show the launcher on\n", stderr);
    return 1;
  }
  shell::RunGuarded([&folders] { shell::InstallSelf(folders); });
  try {
    shell::Program program(folders);
    program.SetQuitHandler(gtk_main_quit);
    const std::string self = shell::RunningExecutable();
    shell::GCharPtr name(g_path_get_basename(self.empty() ? argv[0] : self.c_str()));
    // A failed request ends the start with its reason, as the Windows build does.
    shell::StartGameByKey(program, name.get());
    // After a game start by key the game window is what the player sees, not the launcher.
    if (!gtk_widget_get_visible(GTK_WIDGET(program.Game().Window()))) program.Launcher().Show();
    program.GrabHotKeys();
    gtk_main();
  } catch (const std::exception& e) {
    shell::ShowError(e.what());
  }
  return 0;
}
