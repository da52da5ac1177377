// The Linux launcher against a minimal WebKitGTK window loading the same page, side by side in one run:
// start to the first paint with the page loaded, and the resident set (the program and its WebKit helper
// processes) at that moment; then the CPU the launcher takes while the game sits in the tray for 60 s,
// beside the same game left showing.
// Run it beside the demo portal, in a display:
//   tools/portal-demo build/linux -- xvfb-run -a dbus-run-session -- build/linux/linux_start_bench [rounds]
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "bench/ProcessTree.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/TrayWatcher.h"

namespace sljy::gtk {

namespace {

using Clock = std::chrono::steady_clock;

using bench::ProcessStat;
using bench::ProcessTree;
using bench::TreeCpuSeconds;

// Resident memory of a process and all its descendants (the web processes), from /proc.
long TreeRssKiB(pid_t root) {
  long total = 0;
  for (const ProcessStat& p : ProcessTree(root)) {
    std::ifstream status("/proc/" + std::to_string(p.pid) + "/status");
    std::string key;
    while (status >> key) {
      if (key == "VmRSS:") {
        long kib = 0;
        status >> kib;
        total += kib;
        break;
      }
      status.ignore(1 << 12, '\n');
    }
  }
  return total;
}

// Runs the main loop until the view has loaded its page and the window has drawn once after that.
void UntilPaintedLoaded(GtkWidget* window, WebKitWebView* view) {
  struct State {
    bool loaded = false;
    bool painted = false;
  } state;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<State*>(data)->loaded = true;
                   }),
                   &state);
  const gulong draw =
      g_signal_connect_after(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) {
                               auto* s = static_cast<State*>(data);
                               if (s->loaded) s->painted = true;
                               return FALSE;
                             }),
                             &state);
  const guint tick = g_timeout_add(
      10,
      [](gpointer w) -> gboolean {
        gtk_widget_queue_draw(GTK_WIDGET(w));
        return G_SOURCE_CONTINUE;
      },
      window);
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (!state.painted && Clock::now() < end) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  g_signal_handler_disconnect(window, draw);
}

int Child(const std::string& mode) {
  const gtk::Folders folders = gtk::Folders::ForUser();
  if (mode == "minimal") {
    // The launcher's browser set-up and nothing else: a website data manager on per-user data and cache
    // folders (its own, beside the launcher's), the same cache model and SQLite cookie storage, so the
    // two differ only by the launcher's own work (skin, controls, tray, hot keys, style sheet).
    const std::string data = folders.data + "-minimal/webkit";
    const std::string cache = folders.cache + "-minimal/webkit";
    g_mkdir_with_parents(data.c_str(), 0700);
    g_mkdir_with_parents(cache.c_str(), 0700);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                 (data + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 636, 418);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    // The launcher, too, starts loading its page before its window shows.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), gtk::Portal().home.c_str());
    gtk_widget_show_all(window);
    UntilPaintedLoaded(window, WEBKIT_WEB_VIEW(view));
  } else if (mode == "launcher") {
    static gtk::Program* program = new gtk::Program(folders);  // lives until the process ends
    program->Launcher().Show();
    UntilPaintedLoaded(GTK_WIDGET(program->Launcher().Window()), program->Launcher().Browser());
  } else if (mode == "tray" || mode == "shown") {
    // A panel's tray on the bus: without one the boss key only minimises the game, and with no window
    // manager to take it off the screen its page would go on drawing.
    static test_support::TrayWatcher* tray = mode == "tray" ? new test_support::TrayWatcher() : nullptr;
    static gtk::Program* program = new gtk::Program(folders);
    // The demo's game page: an animation that must stop costing anything once hidden.
    program->HandOff("http://www." + gtk::Portal().domain + "/playgame_ddd/91?server=1");
    UntilPaintedLoaded(GTK_WIDGET(program->Game().Window()), program->Game().Browser());
    if (tray) {
      const auto end = Clock::now() + std::chrono::seconds(10);
      while (!tray->Named() && Clock::now() < end) g_main_context_iteration(nullptr, FALSE);
      program->Game().BossKey();
      if (!program->TrayIcon().Shown() || program->Game().Visible())
        std::fprintf(stderr, "the game did not go to the tray: the figure below is not the tray's\n");
    }
  }
  std::printf("ready\n");
  std::fflush(stdout);
  gtk_main();  // until the parent ends it
  return 0;
}

struct Sample {
  double seconds = 0;
  long rssKiB = 0;
};

Sample Measure(const char* self, const char* mode) {
  const char* argv[] = {self, mode, nullptr};
  GPid pid = 0;
  int out = -1;
  const auto start = Clock::now();
  if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                nullptr, nullptr, &pid, nullptr, &out, nullptr, nullptr)) {
    std::fprintf(stderr, "cannot start %s\n", mode);
    std::exit(1);
  }
  char line[16] = {};
  const ssize_t n = read(out, line, sizeof line - 1);
  Sample sample;
  sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (n <= 0) std::fprintf(stderr, "%s ended early\n", mode);
  sample.rssKiB = TreeRssKiB(pid);
  kill(pid, SIGTERM);
  g_spawn_close_pid(pid);
  close(out);
  int status = 0;
  waitpid(pid, &status, 0);
  return sample;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

}  // namespace sljy::gtk

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::gtk;
  // Every run in folders of its own, so that no cache from an earlier run makes the start look faster.
  std::string home = std::string(g_get_tmp_dir()) + "/sljy-bench-XXXXXX";
  if (!g_mkdtemp(home.data())) return 1;
  if (argc > 1 && (!std::strcmp(argv[1], "minimal") || !std::strcmp(argv[1], "launcher") ||
                   !std::strcmp(argv[1], "tray") || !std::strcmp(argv[1], "shown"))) {
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    gtk_init(&argc, &argv);
    return Child(argv[1]);
  }
  // 0 rounds: the CPU figures only.
  const int rounds = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;
  g_setenv("XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), TRUE);
  std::vector<double> launcherTimes, minimalTimes, launcherRss, minimalRss;
  if (rounds > 0) {
    // One start of each, not counted, in the same order as the first round: both find their folders
    // made, their caches holding the page and the system's file cache holding the libraries.
    Measure(argv[0], "minimal");
    Measure(argv[0], "launcher");
  }
  for (int round = 0; round < rounds; ++round) {
    // Alternating, and each first every other round, so that a busy moment of the shared machine and
    // the first start's cold files fall on both.
    Sample minimal, launcher;
    if (round % 2 == 0) {
      minimal = Measure(argv[0], "minimal");
      launcher = Measure(argv[0], "launcher");
    } else {
      launcher = Measure(argv[0], "launcher");
      minimal = Measure(argv[0], "minimal");
    }
    minimalTimes.push_back(minimal.seconds);
    launcherTimes.push_back(launcher.seconds);
    minimalRss.push_back(static_cast<double>(minimal.rssKiB));
    launcherRss.push_back(static_cast<double>(launcher.rssKiB));
    std::printf("round %d: start to loaded paint %.3f s (minimal %.3f s), RSS %ld KiB (minimal %ld KiB)\n",
                round + 1, launcher.seconds, minimal.seconds, launcher.rssKiB, minimal.rssKiB);
  }
  if (rounds > 0) {
    const double t = Median(launcherTimes), tm = Median(minimalTimes);
    const double r = Median(launcherRss), rm = Median(minimalRss);
    std::printf(
        "\nstart to first paint with the page loaded, median of %d: launcher %.3f s, minimal %.3f s, ratio "
        "%.2f"
        " (goal <= 1.3)\n",
        rounds, t, tm, t / tm);
    std::printf(
        "resident set with the page loaded (program and WebKit helpers), median: launcher %.1f MiB, minimal "
        "%.1f MiB, ratio %.2f (goal <= 1.2)\n",
        r / 1024, rm / 1024, r / rm);
  }

  // CPU over the same 60 s, side by side: the game page loaded and hidden by the boss key, and the same
  // page left showing (what the hidden state saves: the page's animation).
  struct Tray {
    const char* mode;
    const char* label;
    GPid pid = 0;
    int out = -1;
    std::map<pid_t, double> before;
  };
  Tray runs[] = {{"tray", "in the tray", 0, -1, {}}, {"shown", "shown (for comparison)", 0, -1, {}}};
  for (Tray& run : runs) {
    const char* argvTray[] = {argv[0], run.mode, nullptr};
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argvTray), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                  nullptr, nullptr, &run.pid, nullptr, &run.out, nullptr, nullptr))
      run.pid = 0;
    char line[16] = {};
    if (run.pid && read(run.out, line, sizeof line - 1) <= 0) run.out = -1;
  }
  // Both settled before either is measured: the page has loaded and painted in each.
  sleep(3);
  for (Tray& run : runs)
    if (run.pid && run.out >= 0) run.before = TreeCpuSeconds(run.pid);
  sleep(60);
  for (Tray& run : runs) {
    if (run.pid && run.out >= 0) {
      // Only processes alive at both ends count: one that ended took its figures with it.
      double used = 0;
      std::string parts;
      for (const auto& [process, seconds] : TreeCpuSeconds(run.pid))
        if (const auto earlier = run.before.find(process); earlier != run.before.end()) {
          used += seconds - earlier->second;
          std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
          std::string name;
          std::getline(comm, name);
          char part[96];
          std::snprintf(part, sizeof part, "%s%s %.2f s", parts.empty() ? "" : ", ", name.c_str(),
                        seconds - earlier->second);
          parts += part;
        }
      std::printf("CPU for 60 s %s (program and WebKit helpers): %.2f s, %.2f %% of one core (%s)\n",
                  run.label, used, used / 60 * 100, parts.c_str());
    }
    if (run.pid) {
      kill(run.pid, SIGTERM);
      int status = 0;
      waitpid(run.pid, &status, 0);
      g_spawn_close_pid(run.pid);
    }
    if (run.out >= 0) close(run.out);
  }
  const std::string remove = "rm -rf '" + home + "' 2>/dev/null";
  static_cast<void>(std::system(remove.c_str()));
  return 0;
}
