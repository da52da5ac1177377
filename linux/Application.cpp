#include "linux/Application.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/Texts.h"
#include "linux/Desktop.h"
#include "linux/Dialogs.h"
#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/LoginService.h"
#include "linux/Owners.h"
#include "linux/Program.h"

namespace linux {

namespace {

// The option that carries the starting executable's file name to the running launcher: the key is in
// the name of the program that was started, not in the running one's.
constexpr char kLaunchedAs[] = "launched-as";
constexpr char kUninstall[] = "uninstall";
constexpr char kVersionOption[] = "version";
constexpr char kSummary[] = SLJY_PRODUCT_NAME
    " launcher. Without options it starts the launcher (or brings the running one "
    "to the front).";
// How long a running launcher has to end when the removal asks it to.
constexpr int kLauncherEndSeconds = 15;

constexpr char kLoginNotStorable[] =
    "無法儲存登入資料（磁碟已滿或唯讀），關閉後需要重新登入。請釋放磁碟空間後再啟動。";
constexpr char kUninstallQuestion[] = "確認移除" SLJY_PRODUCT_NAME "嗎？";
constexpr char kStillRunning[] = SLJY_PRODUCT_NAME "正在執行，請先關閉後再移除。";
constexpr char kRemoved[] = SLJY_PRODUCT_NAME "已移除。";
constexpr char kNothingInstalled[] = SLJY_PRODUCT_NAME "未安裝，沒有需要移除的項目。";

bool LauncherOnBus(GDBusConnection* bus) {
  GVariantPtr reply(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", kApplicationId), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned == TRUE;
}

// Asks a running launcher to quit (its "quit" action) and waits for it to leave the bus. True when none
// runs any more.
bool EndRunningLauncher() {
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) {
    GErrorPtr{error};
    return true;  // no session bus: no launcher of this session to meet either
  }
  if (!LauncherOnBus(bus.get())) return true;
  GVariantBuilder parameters;
  g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
  GVariantBuilder platform;
  g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
  GVariantPtr reply(g_dbus_connection_call_sync(bus.get(), kApplicationId, kApplicationPath,
                                                "org.gtk.Actions", "Activate",
                                                g_variant_new("(sava{sv})", "quit", &parameters, &platform),
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  for (int i = 0; i < kLauncherEndSeconds * 10; ++i) {
    if (!LauncherOnBus(bus.get())) return true;
    g_usleep(100 * 1000);
  }
  return false;
}

int RunUninstall(const Folders& folders, bool display) {
  if (display && !Confirmed(kUninstallQuestion)) return 0;
  if (!EndRunningLauncher()) {
    if (display)
      ShowMessage(kStillRunning);
    else
      std::fputs("sljy: the launcher is still running; close it first\n", stderr);
    return 1;
  }
  // Nobody to ask without a display: the login stays.
  const std::vector<std::string> removed =
      display ? Uninstall(folders) : Uninstall(folders, [] { return false; });
  if (display) {
    ShowMessage(removed.empty() ? kNothingInstalled : kRemoved);
  } else if (removed.empty()) {
    std::puts("sljy: nothing was installed");
  } else {
    std::puts("sljy: removed:");
    for (const std::string& path : removed) std::printf("  %s\n", path.c_str());
    std::puts("sljy: the browser data (with the login) was kept");
  }
  return 0;
}

// The command line checked before anything starts: an unknown option or a stray argument is an error,
// told with the usage; --help prints the usage and ends. The application parses it again with the same
// names.
int CheckCommandLine(int argc, char** argv) {
  gboolean uninstall = FALSE;
  gboolean version = FALSE;
  gchar* launchedAs = nullptr;
  gchar** rest = nullptr;
  const GOptionEntry entries[] = {
      {kUninstall, 0, 0, G_OPTION_ARG_NONE, &uninstall, "Remove the launcher from this account", nullptr},
      {kVersionOption, 0, 0, G_OPTION_ARG_NONE, &version, "Print the version and end", nullptr},
      {kLaunchedAs, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, &launchedAs, nullptr, nullptr},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &rest, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  std::unique_ptr<GOptionContext, Releaser<g_option_context_free>> context(g_option_context_new(nullptr));
  g_option_context_set_summary(context.get(), kSummary);
  g_option_context_add_main_entries(context.get(), entries, nullptr);
  GStrvPtr copy(g_strdupv(argv));
  int count = argc;
  gchar** parsed = copy.get();
  GError* error = nullptr;
  const bool ok = g_option_context_parse(context.get(), &count, &parsed, &error);
  GCharPtr ownedName(launchedAs);
  GStrvPtr ownedRest(rest);
  std::string problem;
  if (!ok) {
    problem = error ? error->message : "bad command line";
    GErrorPtr{error};
  } else if (rest && rest[0]) {
    problem = std::string("unexpected argument: ") + rest[0];
  }
  if (problem.empty()) return -1;
  GCharPtr usage(g_option_context_get_help(context.get(), TRUE, nullptr));
  std::fprintf(stderr, "sljy: %s\n\n%s", problem.c_str(), usage.get());
  return 1;
}

struct Session {
  bool display = false;
  Folders folders;
  std::string self;  // the running executable's path, or argv[0]
  GtkApplication* application = nullptr;
  std::unique_ptr<Program> program;
  std::unique_ptr<KeyedStarts> logins;

  void FirstStart(const std::string& name);
  void AnotherStart(const std::string& name);
};

void Session::FirstStart(const std::string& name) {
  RunGuarded([this] { InstallSelf(folders); });
  try {
    program = std::make_unique<Program>(folders);
    GApplication* app = G_APPLICATION(application);
    program->SetQuitHandler([app] { g_application_quit(app); });
    Program* shown = program.get();
    // A failed request of the start's own ends the program, as the Windows build does.
    logins = std::make_unique<KeyedStarts>(LoginOutcomes{
        [shown](const std::string& address) { shown->HandOff(address); },
        [shown] { shown->Launcher().Show(); }, [shown] { shown->Quit(); }});
    // A start by key shows the game window, not the launcher, once the service has answered; the
    // launcher shows only when the answer has no login address. The main loop runs meanwhile.
    if (!logins->BeginForStart(name)) program->Launcher().Show();
    program->GrabHotKeys();
    if (!program->LoginStorable()) ShowMessage(kLoginNotStorable);
    g_application_hold(app);  // until the player quits: the launcher has no window to count on
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void Session::AnotherStart(const std::string& name) {
  if (CarriesLoginKey(name)) {
    if (logins) logins->Begin(name);
    return;
  }
  program->BringToFront();
  // Nothing but a start's answer held the launcher back; now the player has it.
  if (logins) logins->LauncherShown();
}

gint OnHandleLocalOptions(GApplication*, GVariantDict* options, gpointer data) noexcept {
  auto* session = static_cast<Session*>(data);
  if (g_variant_dict_contains(options, kVersionOption)) {
    std::puts("sljy " SLJY_VERSION);
    return 0;
  }
  if (g_variant_dict_contains(options, kUninstall)) {
    int status = 1;
    RunGuarded([&] { status = RunUninstall(session->folders, session->display); });
    return status;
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
  if (const int status = CheckCommandLine(argc, argv); status >= 0) return status;
  session.folders = Folders::ForUser();
  session.self = RunningExecutable();
  if (session.self.empty()) session.self = argv[0] ? argv[0] : "sljy";

  // One WM_CLASS for every window, also when the file carries a key in its name.
  g_set_prgname(kWindowClass);
  GObjectPtr<GtkApplication> application(
      gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE));
  session.application = application.get();
  // Hidden: it is how a start by key reaches the running launcher, not something to type.
  const GOptionEntry entries[] = {
      {kUninstall, 0, 0, G_OPTION_ARG_NONE, nullptr, "Remove the launcher from this account", nullptr},
      {kVersionOption, 0, 0, G_OPTION_ARG_NONE, nullptr, "Print the version and end", nullptr},
      {kLaunchedAs, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, nullptr, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  g_application_add_main_option_entries(G_APPLICATION(application.get()), entries);
  g_application_set_option_context_summary(G_APPLICATION(application.get()), kSummary);
  // The removal asks a running launcher to end through this action.
  GObjectPtr<GSimpleAction> quit(g_simple_action_new("quit", nullptr));
  g_signal_connect(quit.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) noexcept {
                     auto* session = static_cast<Session*>(data);
                     if (session->program)
                       session->program->Quit();
                     else
                       g_application_quit(G_APPLICATION(session->application));
                   }),
                   &session);
  g_action_map_add_action(G_ACTION_MAP(application.get()), G_ACTION(quit.get()));
  g_signal_connect(application.get(), "handle-local-options", G_CALLBACK(OnHandleLocalOptions), &session);
  g_signal_connect(application.get(), "command-line", G_CALLBACK(OnCommandLine), &session);
  const int status = g_application_run(G_APPLICATION(application.get()), argc, argv);
  session.logins.reset();   // a request in flight is cancelled; its answer finds nobody
  session.program.reset();  // the key grab and the tray go before the application
  return status;
}

}  // namespace linux
