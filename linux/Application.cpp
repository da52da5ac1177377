#include "linux/Application.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Version.h"
#include "core/Texts.h"
#include "linux/Art.h"
#include "linux/Desktop.h"
#include "linux/Dialogs.h"
#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/LoginService.h"
#include "linux/Owners.h"
#include "linux/Program.h"
#include "linux/Uninstall.h"

namespace sljy::gtk {

namespace {

// The option that carries the starting executable's file name to the running launcher: the key is in
// the name of the program that was started, not in the running one's.
constexpr char kLaunchedAs[] = "launched-as";
// The option that carries the starting environment's activation token (XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID from X11 launchers): the desktop lets the running launcher's window come to the
// front only for the launch the player just made.
constexpr char kActivationToken[] = "activation-token";
constexpr char kUninstall[] = "uninstall";
constexpr char kVersionOption[] = "version";
constexpr char kSummary[] = SLJY_PRODUCT_NAME
    " launcher. Without options it starts the launcher (or brings the running one "
    "to the front).";
// How long a launcher told to end by SIGTERM has for its own quit.
constexpr guint kTerminateGraceSeconds = 3;

// The command line checked before anything starts: an unknown option or a stray argument is an error,
// told with the usage; --help prints the usage and ends. The application parses it again with the same
// names.
int CheckCommandLine(int argc, char** argv) {
  gboolean uninstall = FALSE;
  gboolean version = FALSE;
  gchar* launchedAs = nullptr;
  gchar* token = nullptr;
  gchar** rest = nullptr;
  const GOptionEntry entries[] = {
      {kUninstall, 0, 0, G_OPTION_ARG_NONE, &uninstall, "Remove the launcher from this account", nullptr},
      {kVersionOption, 0, 0, G_OPTION_ARG_NONE, &version, "Print the version and end", nullptr},
      {kLaunchedAs, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, &launchedAs, nullptr, nullptr},
      {kActivationToken, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, &token, nullptr, nullptr},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &rest, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  std::unique_ptr<GOptionContext, Releaser<g_option_context_free>> context(g_option_context_new(nullptr));
  g_option_context_set_summary(context.get(), kSummary);
  g_option_context_add_main_entries(context.get(), entries, nullptr);
  GStrvPtr copy(g_strdupv(argv));
  int count = argc;
  gchar** parsed = copy.get();
  GError* raw = nullptr;
  const bool ok = g_option_context_parse(context.get(), &count, &parsed, &raw);
  const GErrorPtr error(raw);
  GCharPtr ownedName(launchedAs);
  GCharPtr ownedToken(token);
  GStrvPtr ownedRest(rest);
  // Told on standard error with the usage, as command-line tools do.
  std::string problem;
  if (!ok) {
    problem = error ? error->message : "bad command line";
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
  // What the desktop handed this start, for the running launcher's window when this is a second start.
  std::string activationToken;
  GtkApplication* application = nullptr;
  std::unique_ptr<Program> program;
  std::unique_ptr<KeyedStarts> logins;

  void FirstStart(const std::string& name);
  void AnotherStart(const std::string& name, const std::string& activationToken);
};

void Session::FirstStart(const std::string& name) {
  RunGuarded([this] { InstallSelf(folders); });
  try {
    program = std::make_unique<Program>(folders);
    GApplication* app = G_APPLICATION(application);
    program->SetQuitHandler([app] { g_application_quit(app); });
    Program* shown = program.get();
    // A failed request of the start's own ends the program, as the Windows build does.
    logins = std::make_unique<KeyedStarts>(
        LoginOutcomes{[shown](const std::string& address) { shown->HandOff(address); },
                      [shown] { shown->Launcher().Show(); }, [shown] { shown->Quit(); }});
    // A start by key shows the game window, not the launcher, once the service has answered; the
    // launcher shows only when the answer has no login address. The main loop runs meanwhile.
    if (!logins->BeginForStart(name)) program->Launcher().Show();
    program->GrabHotKeys();
    if (!program->LoginStorable()) ShowMessage(core::texts::kLoginNotStorable.utf8);
    g_application_hold(app);  // until the player quits: the launcher has no window to count on
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void Session::AnotherStart(const std::string& name, const std::string& activationToken) {
  if (CarriesLoginKey(name)) {
    if (logins) logins->Begin(name);
    return;
  }
  program->BringToFront(activationToken);
  // Nothing but a start's answer held the launcher back; now the player has it.
  if (logins) logins->LauncherShown();
}

struct Termination {
  Session* session;
  SourceId source{};    // the SIGTERM watch, in the launcher only
  SourceId fallback{};  // the end that does not wait for the main loop
};

// SIGTERM to the launcher: the player's quit, the key grab and the tray released on the way out. A
// modal dialog runs a loop of its own that the quit does not end; whoever sent the signal still sees
// the process end, as it did before the launcher took the signal, a few seconds later.
gboolean OnTerminate(gpointer data) noexcept {
  auto* termination = static_cast<Termination*>(data);
  Session* session = termination->session;
  if (!termination->fallback)
    termination->fallback.reset(g_timeout_add_seconds(
        kTerminateGraceSeconds,
        [](gpointer) noexcept -> gboolean {
          std::signal(SIGTERM, SIG_DFL);
          std::raise(SIGTERM);
          return G_SOURCE_REMOVE;
        },
        nullptr));
  RunGuarded([session] {
    if (session->program)
      session->program->Quit();
    else
      g_application_quit(G_APPLICATION(session->application));
  });
  return G_SOURCE_CONTINUE;
}

gint OnHandleLocalOptions(GApplication*, GVariantDict* options, gpointer data) noexcept {
  auto* session = static_cast<Session*>(data);
  if (g_variant_dict_contains(options, kVersionOption)) {
    std::puts("sljy " SLJY_VERSION);
    return 0;
  }
  if (g_variant_dict_contains(options, kUninstall)) {
    // Its questions and answer carry the program's icon, as its windows do.
    if (session->display) SetDefaultWindowIcon();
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
  if (!session->activationToken.empty())
    g_variant_dict_insert(options, kActivationToken, "s", session->activationToken.c_str());
  return -1;  // on to the launcher, this one or the running one
}

gint OnCommandLine(GApplication*, GApplicationCommandLine* line, gpointer data) noexcept {
  auto* session = static_cast<Session*>(data);
  GVariantDict* options = g_application_command_line_get_options_dict(line);
  const char* name = nullptr;
  if (!g_variant_dict_lookup(options, kLaunchedAs, "&s", &name)) name = "sljy";
  const std::string launchedAs = name;
  const char* token = nullptr;
  if (!g_variant_dict_lookup(options, kActivationToken, "&s", &token)) token = "";
  const std::string activationToken = token;
  RunGuarded([&] {
    if (!session->program)
      session->FirstStart(launchedAs);
    else
      session->AnotherStart(launchedAs, activationToken);
  });
  return 0;
}

}  // namespace

int RunApplication(int argc, char** argv) {
  Session session;
  // Read before GTK opens the display, which takes DESKTOP_STARTUP_ID out of the environment.
  for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
    if (const char* token = g_getenv(variable); token && *token && session.activationToken.empty())
      session.activationToken = token;
  session.display = gtk_init_check(&argc, &argv);
  if (const int status = CheckCommandLine(argc, argv); status >= 0) return status;
  session.folders = Folders::ForUser();
  session.self = RunningExecutable();
  if (session.self.empty()) session.self = argv[0] ? argv[0] : "sljy";

  // One WM_CLASS for every window, also when the file carries a key in its name.
  g_set_prgname(kWindowClass);
  // Made before the application, whose handlers get it and the session: they outlive it.
  Termination termination{&session};
  GObjectPtr<GtkApplication> application(
      gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE));
  session.application = application.get();
  // Hidden: it is how a start by key reaches the running launcher, not something to type.
  const GOptionEntry entries[] = {
      {kUninstall, 0, 0, G_OPTION_ARG_NONE, nullptr, "Remove the launcher from this account", nullptr},
      {kVersionOption, 0, 0, G_OPTION_ARG_NONE, nullptr, "Print the version and end", nullptr},
      {kLaunchedAs, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, nullptr, nullptr, nullptr},
      {kActivationToken, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, nullptr, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  g_application_add_main_option_entries(G_APPLICATION(application.get()), entries);
  g_application_set_option_context_summary(G_APPLICATION(application.get()), kSummary);
  // Nothing is exported on the bus as an action: anything on the session bus could call it. The removal
  // ends a running launcher with SIGTERM, as the session does at logout, and that is the player's quit.
  // Only the launcher itself (the registered instance) takes it so; other starts keep the default.
  g_signal_connect(application.get(), "startup", G_CALLBACK(+[](GApplication*, gpointer data) noexcept {
                     auto* termination = static_cast<Termination*>(data);
                     if (!termination->source)
                       termination->source.reset(g_unix_signal_add(SIGTERM, OnTerminate, termination));
                   }),
                   &termination);
  g_signal_connect(application.get(), "handle-local-options", G_CALLBACK(OnHandleLocalOptions), &session);
  g_signal_connect(application.get(), "command-line", G_CALLBACK(OnCommandLine), &session);
  const int status = g_application_run(G_APPLICATION(application.get()), argc, argv);
  // SIGTERM ends the process at once again while the program is taken apart.
  termination.source.reset();
  termination.fallback.reset();
  session.logins.reset();   // a request in flight is cancelled; its answer finds nobody
  session.program.reset();  // the key grab and the tray go before the application
  return status;
}

}  // namespace sljy::gtk
