// Each test process runs under a home of its own, so that nothing it installs or stores reaches the
// user's folders, and opens GTK on the (virtual) display that tools/linux-ctest provides. Built with
// SLJY_TEST_WAYLAND, it first starts weston inside that display and opens GTK on weston instead; built
// with SLJY_TEST_XWAYLAND as well, it opens GTK on weston's Xwayland, under weston's X window manager.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "tests/linux/Support.h"
#include "linux/Owners.h"

namespace sljy::gtk {

namespace {

#ifdef SLJY_TEST_WAYLAND
// weston with its X11 back end: a Wayland desktop whose seat is fed by the virtual X display, so that
// keys sent there with xdotool reach the Wayland window that has the focus. 0 when it did not come up.
#ifdef SLJY_TEST_XWAYLAND
// The X displays that have a server (or a server waiting to be started, as weston's Xwayland) now.
std::set<std::string> XDisplayLocks() {
  std::set<std::string> locks;
  if (GDir* dir = g_dir_open("/tmp", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir))
      if (g_str_has_prefix(name, ".X") && g_str_has_suffix(name, "-lock")) locks.insert(name);
    g_dir_close(dir);
  }
  return locks;
}
#endif

GPid StartWeston(const std::string& runtime) {
  g_mkdir_with_parents(runtime.c_str(), 0700);
  g_setenv("XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
#ifdef SLJY_TEST_XWAYLAND
  const std::set<std::string> before = XDisplayLocks();
#endif
  const char* argv[] = {"weston",
                        "--backend=x11-backend.so",
                        "--socket=sljy-test",
                        "--idle-time=0",
                        "--width=1280",
                        "--height=1000",
                        "--no-config",
#ifdef SLJY_TEST_XWAYLAND
                        "--xwayland",
#endif
                        nullptr};
  GPid pid = 0;
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, &pid, nullptr))
    return 0;
  const std::string socket = runtime + "/sljy-test";
  for (int i = 0; i < 200; ++i) {
    if (g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) {
      g_setenv("WAYLAND_DISPLAY", "sljy-test", TRUE);
#ifdef SLJY_TEST_XWAYLAND
      // weston's Xwayland display: the lock it took, which the test's programs use in place of the
      // virtual display (kept in SLJY_OUTER_DISPLAY for the keys typed into weston).
      std::string display;
      for (int j = 0; j < 200 && display.empty(); ++j) {
        for (const std::string& lock : XDisplayLocks())
          if (!before.count(lock)) display = ":" + lock.substr(2, lock.size() - 2 - 5);
        if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (display.empty()) break;
      g_setenv("SLJY_OUTER_DISPLAY", g_getenv("DISPLAY"), TRUE);
      g_setenv("DISPLAY", display.c_str(), TRUE);
      g_setenv("GDK_BACKEND", "x11", TRUE);
#else
      g_setenv("GDK_BACKEND", "wayland", TRUE);
#endif
      return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return 0;
}

// The virtual display's focus on weston's window, once, before any window maps on weston. Moved there
// while a Wayland window has the seat, it can leave weston's keyboard focus with no window at all.
[[maybe_unused]] bool FocusWeston() {
  return test_support::RunQuietly({"xdotool", "search", "--sync", "--limit", "1", "--class",
                                   "^Weston Compositor$", "windowfocus", "--sync"});
}
#endif

}  // namespace

}  // namespace sljy::gtk

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::gtk;
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const std::string homes = SLJY_TEST_HOMES;
  g_mkdir_with_parents(homes.c_str(), 0700);
  std::string root = homes + "/home-XXXXXX";
  if (!g_mkdtemp(root.data())) return 2;
  g_setenv("HOME", root.c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (root + "/data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), TRUE);
  g_mkdir_with_parents((root + "/Desktop").c_str(), 0700);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);  // no accessibility bus to start for every test
#ifdef SLJY_TEST_WAYLAND
  const GPid weston = StartWeston(root + "/run");
  if (!weston) return 2;
#ifdef SLJY_TEST_XWAYLAND
  const bool focused = true;  // weston's X window manager gives its windows the focus itself
#else
  const bool focused = FocusWeston();
#endif
  if (!focused) {
    kill(weston, SIGTERM);
    waitpid(weston, nullptr, 0);
    return 2;
  }
#endif
  if (!gtk_init_check(&argc, &argv)) return 2;
  const int status = RUN_ALL_TESTS();
#ifdef SLJY_TEST_WAYLAND
  kill(weston, SIGTERM);
  waitpid(weston, nullptr, 0);
#endif
  // WebKit's helper processes may still be writing there as they end: what is left stays under the
  // build tree's test folder, which every run wipes.
  const std::string remove = "rm -rf '" + root + "' 2>/dev/null";
  static_cast<void>(std::system(remove.c_str()));
  return status;
}
