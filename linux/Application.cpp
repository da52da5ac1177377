#include "linux/Application.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "linux/Desktop.h"
#include "linux/Dialogs.h"
#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/LoginService.h"
#include "linux/Owners.h"
#include "linux/Program.h"

namespace shell {

namespace {

// The option that carries the starting executable's file name to the running launcher: the key is in
// the name of the program that was started, not in the running one's.
constexpr char kLaunchedAs[] = "launched-as";
constexpr char kUninstall[] = "uninstall";

struct Session {
  bool display = false;
  Folders folders;
  std::string self;  // the running executable's path, or argv[0]
  GtkApplication* application = nullptr;
  std::unique_ptr<Program> program;

  void FirstStart(const std::string& name);
  void AnotherStart(const std::string& name);
};

void Session::FirstStart(const std::string& name) {
  RunGuarded([this] { InstallSelf(folders); });
  try {
    program = std::make_unique<Program>(folders);
    GApplication* app = G_APPLICATION(application);
    program->SetQuitHandler([app] { g_application_quit(app); });
    // A failed request ends the start with its reason, as the Windows build does.
    StartGameByKey(*program, name);
    // After a game start by key the game window is what the player sees, not the launcher.
    if (!program->Game().Visible()) program->Launcher().Show();
    program->GrabHotKeys();
    g_application_hold(app);  // until the player quits: the launcher has no window to count on
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void Session::AnotherStart(const std::string& name) {
  if (CarriesLoginKey(name))
    RunGuarded([this, &name] { StartGameByKey(*program, name); });
  else
    program->BringToFront();
}

gint OnHandleLocalOptions(GApplication*, GVariantDict* options, gpointer data) noexcept {
  auto* session = static_cast<Session*>(data);
  if (g_variant_dict_contains(options, kUninstall)) {
    if (session->display) {
      RunGuarded([session] { Uninstall(session->folders); });
    } else {
      // Nobody to ask: the login stays.
      Uninstall(session->folders, [] { return false; });
      std::fputs("sljy: removed; the browser data (with the login) was kept\n", stderr);
    }
    return 0;
  }
  if (!session->display) {
    std::fputs("sljy: no display to show the launcher on\n", stderr);
    return 1;
  }
  GCharPtr name(g_path_get_basename(session->self.c_str()));
  g_variant_dict_insert(options, kLaunchedAs, "s", name.get());
  return -1;  // on to the launcher, this one or the running one
}

gint OnCommandLine(GApplication*, GApplicationCommandLine* line, gpointer data) noexcept {
  auto* session = static_cast<Session*>(data);
  GVariantDict* options = g_application_command_line_get_options_dict(line);
  const char* name = nullptr;
  if (!g_variant_dict_lookup(options, kLaunchedAs, "&s", &name)) name = "sljy";
  const std::string launchedAs = name;
  RunGuarded([&] {
    if (!session->program)
      session->FirstStart(launchedAs);
    else
      session->AnotherStart(launchedAs);
  });
  return 0;
}

}  // namespace

int RunApplication(int argc, char** argv) {
  Session session;
  session.display = gtk_init_check(&argc, &argv);
  session.folders = Folders::ForUser();
  session.self = RunningExecutable();
  if (session.self.empty()) session.self = argv[0] ? argv[0] : "sljy";

  GObjectPtr<GtkApplication> application(
      gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE));
  session.application = application.get();
  // Hidden: it is how a start by key reaches the running launcher, not something to type.
  const GOptionEntry entries[] = {
      {kUninstall, 0, 0, G_OPTION_ARG_NONE, nullptr, "Remove the launcher from this account", nullptr},
      {kLaunchedAs, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, nullptr, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  g_application_add_main_option_entries(G_APPLICATION(application.get()), entries);
  g_signal_connect(application.get(), "handle-local-options", G_CALLBACK(OnHandleLocalOptions), &session);
  g_signal_connect(application.get(), "command-line", G_CALLBACK(OnCommandLine), &session);
  const int status = g_application_run(G_APPLICATION(application.get()), argc, argv);
  session.program.reset();  // the key grab and the tray go before the application
  return status;
}

}  // namespace shell
