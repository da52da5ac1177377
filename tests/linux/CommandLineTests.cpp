// The real program's command line, with and without a display: help, version, errors with the usage,
// and the removal, which asks a running launcher to end first.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/ProductNames.h"
#include "linux/Owners.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Gives each test a home folder of its own and removes it afterwards, so installs and removals
// stay out of the player's real folders and no test finds another's files.
class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::string(SLJY_TEST_HOMES) + "/cli-XXXXXX";
    // g_mkdtemp writes the generated name over the X's in place, so home_ holds the real path from
    // here on.
    ASSERT_TRUE(g_mkdtemp(home_.data()));
  }
  void TearDown() override {
    const std::string remove = "rm -rf '" + home_ + "' 2>/dev/null";
    static_cast<void>(std::system(remove.c_str()));
  }

  // Runs the program to its end (at most 20 s: a launcher that opens instead is ended and counts 124).
  // The environment of a player whose folders are the test's own.
  gchar** Environment(bool display) const {
    // Each call takes over the array and may return a different one, hence the repeated
    // assignment. The caller frees the result with g_strfreev.
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "HOME", home_.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_DATA_HOME", (home_ + "/data").c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CACHE_HOME", (home_ + "/cache").c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", (home_ + "/config").c_str(), TRUE);
    // GTK can reach a display through either variable, X11 or Wayland, so both have to go.
    if (!display) {
      env = g_environ_unsetenv(env, "DISPLAY");
      env = g_environ_unsetenv(env, "WAYLAND_DISPLAY");
    }
    return env;
  }

  Outcome Run(std::vector<std::string> args, bool display) {
    std::vector<std::string> argv{"timeout", "20", SLJY_TEST_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    // raw points into the strings of argv, so argv must stay unchanged until the spawn has
    // returned. The null at the end closes the list.
    std::vector<char*> raw;
    for (std::string& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    gchar** env = Environment(display);
    Outcome o;
    gchar* out = nullptr;
    gchar* err = nullptr;
    int status = 0;
    GError* error = nullptr;
    const bool ran = g_spawn_sync(nullptr, raw.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                                  &status, &error);
    g_strfreev(env);
    EXPECT_TRUE(ran) << (error ? error->message : "");
    if (error) g_error_free(error);
    // These free the buffers on return. After a failed spawn both pointers may be null, which the
    // copies below allow for.
    const gtk::GCharPtr ownedOut(out);
    const gtk::GCharPtr ownedErr(err);
    o.out = out ? out : "";
    o.err = err ? err : "";
    // A process ended by a signal has no exit code; 128 plus the signal's number follows the
    // shell's habit, so SIGKILL gives 137.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
  }

  std::string home_;
};

// An empty part is found in every text, which lets a table row leave a stream unchecked.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CommandLine, HelpVersionAndErrorsNeverOpenTheLauncher) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* out;  // in standard output
    const char* err;  // in standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "--uninstall", ""},          {{"-h"}, 0, "Usage:", ""},
      {{"--version"}, 0, "sljy 1.0.0.0", ""},      {{"--bogus"}, 1, "", "--bogus"},
      {{"-uninstall"}, 1, "", "Usage:"},           {{"/uninstall"}, 1, "", "/uninstall"},
      {{"--uninstall", "extra"}, 1, "", "Usage:"},
  };
  // Each row runs both ways, because bad arguments and requests for help must be answered before a
  // missing display matters.
  for (const bool display : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") +
                   (display ? " with a display" : " without a display"));
      const Outcome o = Run(c.args, display);
      EXPECT_EQ(o.code, c.code) << o.err;
      EXPECT_TRUE(Has(o.out, c.out)) << o.out;
      EXPECT_TRUE(Has(o.err, c.err)) << o.err;
      if (c.code == 1) {
        EXPECT_TRUE(Has(o.err, "Usage:")) << "an error comes with the usage";
      }
      EXPECT_FALSE(Has(o.err, "no display")) << o.err;
      // All rows share one home, so this also fails for every later row once one of them has
      // installed something.
      EXPECT_FALSE(g_file_test((home_ + "/data/brindle").c_str(), G_FILE_TEST_EXISTS)) << "nothing installed";
    }
  }
  // Plain, without a display: the one case that says so.
  const Outcome plain = Run({}, false);
  EXPECT_EQ(plain.code, 1);
  EXPECT_TRUE(Has(plain.err, "no display"));
}

TEST_F(CommandLine, UninstallWithoutADisplaySaysWhatItRemoved) {
  // The home is still empty here: a removal that finds nothing is a success, not an error.
  const Outcome nothing = Run({"--uninstall"}, false);
  EXPECT_EQ(nothing.code, 0);
  EXPECT_TRUE(Has(nothing.out, "nothing was installed")) << nothing.out;

  // The installed state is built by hand from a program copy, browser data with a login and a
  // cache folder, so no launcher has to run first.
  const std::string data = home_ + "/data/brindle/SLJYGame";
  const std::string cache = home_ + "/cache/brindle/SLJYGame/webkit";
  ASSERT_EQ(g_mkdir_with_parents((data + "/webkit").c_str(), 0700), 0);
  ASSERT_EQ(g_mkdir_with_parents(cache.c_str(), 0700), 0);
  ASSERT_TRUE(g_file_set_contents((data + "/sljy").c_str(), "copy", -1, nullptr));
  ASSERT_TRUE(g_file_set_contents((data + "/webkit/cookies.sqlite").c_str(), "login", -1, nullptr));
  const Outcome removed = Run({"--uninstall"}, false);
  EXPECT_EQ(removed.code, 0);
  EXPECT_TRUE(Has(removed.out, data + "/sljy")) << removed.out;
  EXPECT_FALSE(g_file_test((data + "/sljy").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(g_file_test((data + "/webkit/cookies.sqlite").c_str(), G_FILE_TEST_EXISTS))
      << "the login stays";
  // This looks two levels above the webkit folder made earlier: the emptied parents have to go
  // along with the cache.
  EXPECT_FALSE(g_file_test((home_ + "/cache/brindle").c_str(), G_FILE_TEST_EXISTS))
      << "no empty cache folder";
}

// The data folder is a link to a folder elsewhere. The removal must delete the link itself, name
// its target and not follow it.
TEST_F(CommandLine, UninstallWithoutADisplayNamesALinkAndLeavesWhatIsBehindIt) {
  const std::string data = home_ + "/data/brindle/SLJYGame";
  const std::string elsewhere = home_ + "/other-disk/SLJYGame";
  ASSERT_EQ(g_mkdir_with_parents((elsewhere + "/webkit").c_str(), 0700), 0);
  ASSERT_TRUE(g_file_set_contents((elsewhere + "/sljy").c_str(), "copy", -1, nullptr));
  ASSERT_TRUE(g_file_set_contents((elsewhere + "/webkit/cookies.sqlite").c_str(), "login", -1, nullptr));
  // Only the parent is created, since symlink fails if its own path already exists.
  ASSERT_EQ(g_mkdir_with_parents((home_ + "/data/brindle").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), data.c_str()), 0);

  const Outcome o = Run({"--uninstall"}, false);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "removed as links")) << o.out;
  EXPECT_TRUE(Has(o.out, "  " + data + " → " + elsewhere + "\n")) << o.out;
  EXPECT_FALSE(Has(o.out, "browser data (with the login) was kept")) << "it was not asked about";
  // IS_SYMLINK examines the link itself, whereas EXISTS would follow it to the target.
  EXPECT_FALSE(g_file_test(data.c_str(), G_FILE_TEST_IS_SYMLINK)) << "the link goes";
  EXPECT_TRUE(g_file_test((elsewhere + "/sljy").c_str(), G_FILE_TEST_EXISTS))
      << "nothing behind it is touched";
  EXPECT_TRUE(g_file_test((elsewhere + "/webkit/cookies.sqlite").c_str(), G_FILE_TEST_EXISTS));
}

// The real launcher, in this test's home; its process id.
GPid StartLauncher(const std::string& home) {
  const std::string program = std::string(SLJY_TEST_EXE);
  gchar** env = g_get_environ();
  env = g_environ_setenv(env, "HOME", home.c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_CACHE_HOME", (home + "/cache").c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_CONFIG_HOME", (home + "/config").c_str(), TRUE);
  const char* argv[] = {program.c_str(), nullptr};
  GPid pid = 0;
  // DO_NOT_REAP_CHILD keeps the launcher a child that the tests can wait for; without it GLib
  // would collect the process and waitpid could not report its end.
  EXPECT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                            nullptr, &pid, nullptr));
  g_strfreev(env);
  return pid;
}

// Kills and collects a launcher that still runs, which waitpid shows by returning 0. If a test has
// already collected it, waitpid returns -1 and no signal is sent, so a process that has since
// received the same id is not hit. The check for a positive pid covers a failed start.
void EndLauncher(GPid pid) {
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

GDBusConnection* Bus() {
  // One connection serves all tests: it is made at the first call and kept, even if the result is
  // null.
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

// Asks the bus daemon, not the launcher, whether the application's name has an owner, so a busy
// launcher cannot delay the answer. A failed call counts as no.
bool LauncherOnBus() {
  gtk::GVariantPtr reply(g_dbus_connection_call_sync(
      Bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", core::names::kApplicationId), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, nullptr));
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned == TRUE;
}

TEST_F(CommandLine, TheRemovalsQuestionCarriesTheProgramsIcon) {
  // The question waits for its answer: the removal runs beside the test while its window is looked at.
  std::vector<std::string> argv{SLJY_TEST_EXE, "--uninstall"};
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  gchar** env = Environment(true);
  GPid pid = 0;
  const bool started =
      g_spawn_async(nullptr, raw.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr);
  g_strfreev(env);
  ASSERT_TRUE(started);
  std::string window;
  // The window appears some time after the spawn, so the search is repeated until xdotool prints
  // an id for this process.
  const bool shown = WaitFor([&] {
    const std::string process = std::to_string(pid);
    window = CommandOutput({"xdotool", "search", "--onlyvisible", "--pid", process.c_str()});
    return !window.empty();
  });
  // xdotool prints one id per line and xprop takes a single one, so only the first is used.
  const std::string icon =
      shown ? CommandOutput({"xprop", "-id", window.substr(0, window.find('\n')).c_str(), "_NET_WM_ICON"})
            : "";
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  // The assertions wait until the process has been ended and collected, because a failed ASSERT
  // leaves the test at once and would leave the removal running.
  ASSERT_TRUE(shown) << "the removal asks in a window";
  // xprop adds the type in brackets only when the property is set; otherwise it prints the bare
  // name with a note that it was not found.
  EXPECT_TRUE(Has(icon, "_NET_WM_ICON(CARDINAL)")) << icon.substr(0, 200);
}

TEST_F(CommandLine, UninstallEndsARunningLauncherFirst) {
  const GPid pid = StartLauncher(home_);
  const std::string copy = home_ + "/data/brindle/SLJYGame/sljy";
  // Both waits are needed: the copy shows that there is something to remove, the bus name that the
  // launcher is up and can be found.
  ASSERT_TRUE(WaitFor([&] { return g_file_test(copy.c_str(), G_FILE_TEST_EXISTS); }, 30s)) << "it installed";
  ASSERT_TRUE(WaitFor(LauncherOnBus, 30s));

  const Outcome o = Run({"--uninstall"}, false);
  EXPECT_EQ(o.code, 0) << o.err;
  int status = 0;
  // The launcher is this test's child and stays a zombie until collected, so its end is seen
  // through waitpid. WNOHANG keeps each attempt short enough for WaitFor to repeat it.
  EXPECT_TRUE(WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5s)) << "the launcher ended";
  EXPECT_FALSE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));
  EndLauncher(pid);
}

// SIGTERM is the launcher's quit (the removal sends it); a message box open in the launcher runs a loop
// of its own that the quit cannot end, and the process must still go.
TEST_F(CommandLine, SigtermEndsTheLauncherAlsoWithAMessageBoxOpen) {
  // The scripted error reply makes the start fail, which opens the message box this test needs.
  ScriptLoginReply({"oops", 500});
  const GPid pid = StartProgramCopy(home_, "sljy-TERM");
  // A pid of 0 or -1 would make the later kill signal a whole group of processes, the test among
  // them.
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(
      [] {
        return RunQuietly({"xdotool", "search", "--onlyvisible", "--name", "^ORVELIA霜林紀元$"});
      },
      30s))
      << "the failed start's box";
  ::kill(pid, SIGTERM);
  int status = 0;
  EXPECT_TRUE(WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20s)) << "the launcher ended";
  EndLauncher(pid);
}

// Anything on the session bus can call what a GApplication exports there: the launcher exports no
// action, so another program cannot end it (or run anything else of it) that way.
TEST_F(CommandLine, TheRunningLauncherExportsNoActionThatEndsIt) {
  const GPid pid = StartLauncher(home_);
  ASSERT_TRUE(WaitFor(LauncherOnBus, 30s));

  GError* error = nullptr;
  // List returns the names of the exported actions as an array of strings, which has to be empty.
  gtk::GVariantPtr actions(g_dbus_connection_call_sync(
      Bus(), core::names::kApplicationId, core::names::kApplicationPath, "org.gtk.Actions", "List", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error));
  gtk::GErrorPtr listError(error);
  ASSERT_TRUE(actions) << (error ? error->message : "");
  gtk::GVariantPtr names(g_variant_get_child_value(actions.get(), 0));
  EXPECT_EQ(g_variant_n_children(names.get()), 0u)
      << gtk::GCharPtr(g_variant_print(actions.get(), FALSE)).get();

  // Activate takes a name, a list of parameters and platform data, the last two empty here.
  // g_variant_new uses up both builders, so they need no clearing.
  GVariantBuilder parameters;
  g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
  GVariantBuilder platform;
  g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
  // GLib expects a null error on entry; the earlier one already belongs to listError.
  error = nullptr;
  // The call is made although the list was empty, so the test also covers an action that works
  // without being listed.
  gtk::GVariantPtr quit(g_dbus_connection_call_sync(
      Bus(), core::names::kApplicationId, core::names::kApplicationPath, "org.gtk.Actions", "Activate",
      g_variant_new("(sava{sv})", "quit", &parameters, &platform), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000,
      nullptr, &error));
  gtk::GErrorPtr quitError(error);
  EXPECT_FALSE(quit) << "no such action";
  // The condition never holds, so this simply lets two seconds pass: a quit that had been set off
  // gets time to take effect before the checks.
  WaitFor([] { return false; }, 2s);
  int status = 0;
  // With WNOHANG, 0 means the child has not ended; an ended launcher would return its pid.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the launcher runs on";
  EXPECT_TRUE(LauncherOnBus());
  EndLauncher(pid);
}

}  // namespace

}  // namespace sljy::gtk
