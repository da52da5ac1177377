// The Linux launcher against a browser nobody here wrote: WebKit's own MiniBrowser, from the same
// WebKitGTK package, on the same pages, side by side in one run (one program at a time, each first
// every other round):
// - start to the first paint of the portal's home page, loaded: the launcher as a player starts it
//   against MiniBrowser given the home page's address;
// - the game window playing the demo's animated game page for 20 s (the launcher started by key, as a
//   desktop shortcut with a key does) against MiniBrowser full screen on the same address: frames per
//   second, and CPU per frame of the whole process tree (the program and its WebKit helpers);
// - memory of the process tree (PSS, and RSS beside it) with the game playing, and again a minute
//   later: the launcher's game in the tray (F10, the boss key), MiniBrowser still on the page.
// Both programs are timed and counted by the same probe, nothing inside either program: the demo
// portal, run with --bench, puts a script into every page it serves (demo/portal.py) that reports to
// the portal when the loaded page has painted (the second animation frame after the load event; none
// runs while the page is hidden), how many animation frames the page has drawn (once a second while
// shown) and when the page is shown or hidden. The portal stamps each report's arrival with the
// monotonic clock this program reads, and answers the bench's waits for them.
// Run it with tools/linux-peer-bench [BUILD_DIR [start-rounds [game-rounds]]], which starts the demo
// portal with --bench, a display and a session bus around
//   linux_peer_bench [start-rounds [game-rounds]]
// (`linux_peer_bench tray` is the tray this program puts on that bus for the launcher's game).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gio/gio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessTree.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "tests/linux/TrayWatcher.h"

namespace sljy::gtk {

namespace {

constexpr char kMiniBrowser[] = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
constexpr char kHomePath[] = "/mini/index/";
constexpr char kGamePath[] = "/playgame_ddd/";
// The key of the launcher's start by key: its file is named sljy-KEY.
constexpr char kKey[] = "BENCH";
constexpr double kPlaySeconds = 20;
constexpr double kTraySeconds = 60;

// CLOCK_MONOTONIC, the clock the portal stamps the reports with (Python's time.monotonic()).
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// --- The portal's record of the probes' reports ---

struct Report {
  long seq = 0;
  std::string event;
  std::string path;
  std::string visibility;
  long frames = 0;
  double pageMs = 0;  // the page's performance.now()
  double at = 0;      // arrival at the portal, CLOCK_MONOTONIC
};

// A GET to the demo portal's www host (HTTP/1.0: the portal closes the connection after its answer);
// the body, or nothing when the portal could not be reached.
std::optional<std::string> AskPortal(const std::string& pathAndQuery) {
  const std::string host = "www." + Portal().domain;
  GObjectPtr<GSocketClient> client(g_socket_client_new());
  g_socket_client_set_timeout(client.get(), 700);
  GError* raw = nullptr;
  GObjectPtr<GSocketConnection> connection(
      g_socket_client_connect_to_host(client.get(), host.c_str(), 80, nullptr, &raw));
  const GErrorPtr error(raw);
  if (!connection) return std::nullopt;
  const std::string request = "GET " + pathAndQuery + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
  if (!g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection.get())), request.data(),
                                 request.size(), nullptr, nullptr, nullptr))
    return std::nullopt;
  std::string answer;
  char buffer[4096];
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection.get()));
  for (gssize n; (n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(n));
  const auto body = answer.find("\r\n\r\n");
  if (!answer.starts_with("HTTP/1.") || body == std::string::npos) return std::nullopt;
  return answer.substr(body + 4);
}

// How many reports the portal has had: the later waits take only newer ones.
long LastReport() {
  const auto body = AskPortal("/_bench/last");
  if (!body) {
    std::fprintf(stderr, "the demo portal does not answer the bench (is it running with --bench?)\n");
    std::exit(1);
  }
  return std::atol(body->c_str());
}

// The first report after number `after` of that event from a page whose path starts with `path`,
// waiting for it up to `timeout` seconds.
std::optional<Report> NextReport(long after, const char* event, const char* path, double timeout) {
  GCharPtr escaped(g_uri_escape_string(path, nullptr, FALSE));
  char query[256];
  std::snprintf(query, sizeof query, "/_bench/next?after=%ld&event=%s&path=%s&timeout=%.0f", after, event,
                escaped.get(), timeout);
  const auto body = AskPortal(query);
  if (!body) return std::nullopt;
  const nlohmann::json found = nlohmann::json::parse(*body, nullptr, false);
  if (!found.is_object()) return std::nullopt;
  return Report{found.value("seq", 0L),        found.value("event", ""),  found.value("path", ""),
                found.value("visibility", ""), found.value("frames", 0L), found.value("now", 0.0),
                found.value("at", 0.0)};
}

// --- Process trees, from /proc ---

using bench::ProcessStat;
using bench::ProcessStats;
using bench::ProcessTree;
using bench::TreeCpuSeconds;

// CPU seconds between two looks, of the processes alive at both: one that ended took its figures
// with it.
double CpuBetween(const std::map<pid_t, double>& before, const std::map<pid_t, double>& after) {
  double used = 0;
  for (const auto& [pid, seconds] : after)
    if (const auto earlier = before.find(pid); earlier != before.end()) used += seconds - earlier->second;
  return used;
}

// The X server that xvfb-run started beside this program's ancestors: it puts every frame on the screen
// for either program, and neither program's tree holds it. 0 when there is none.
pid_t XServer() {
  const std::vector<ProcessStat> all = ProcessStats();
  for (pid_t ancestor = getppid(); ancestor > 1;) {
    for (const ProcessStat& p : all)
      if (p.parent == ancestor && p.name == "Xvfb") return p.pid;
    const auto up =
        std::find_if(all.begin(), all.end(), [&](const ProcessStat& p) { return p.pid == ancestor; });
    ancestor = up == all.end() ? 0 : up->parent;
  }
  return 0;
}

double CpuSeconds(pid_t pid) {
  for (const ProcessStat& p : ProcessStats())
    if (p.pid == pid) return p.cpuSeconds;
  return 0;
}

struct Memory {
  long pssKiB = 0;  // each shared page divided among the processes that map it
  long rssKiB = 0;
};

Memory TreeMemory(pid_t root) {
  Memory total;
  for (const ProcessStat& p : ProcessTree(root)) {
    std::ifstream rollup("/proc/" + std::to_string(p.pid) + "/smaps_rollup");
    std::string key;
    long kib = 0;
    while (rollup >> key) {
      if (key == "Rss:" && rollup >> kib) total.rssKiB += kib;
      if (key == "Pss:" && rollup >> kib) total.pssKiB += kib;
      rollup.ignore(1 << 12, '\n');
    }
  }
  return total;
}

// --- The programs ---

GPid Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  GPid pid = 0;
  GError* raw = nullptr;
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, &pid, &raw)) {
    const GErrorPtr error(raw);
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0].c_str(), error->message);
    std::exit(1);
  }
  return pid;
}

bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Ends the program as the session does (SIGTERM) and waits until its WebKit helpers have gone too, so
// that the next program starts on a machine with nothing left of this one.
void Stop(GPid pid) {
  std::vector<pid_t> tree;
  for (const ProcessStat& p : ProcessTree(pid)) tree.push_back(p.pid);
  kill(pid, SIGTERM);
  int status = 0;
  const double end = Now() + 10;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    Sleep(0.02);
  }
  g_spawn_close_pid(pid);
  const double helpersEnd = Now() + 10;
  for (pid_t helper : tree) {
    while (!Gone(helper) && Now() < helpersEnd) Sleep(0.02);
    if (!Gone(helper)) kill(helper, SIGKILL);
  }
}

// The size of the largest viewable window of a process of the tree (by _NET_WM_PID, which GTK sets on
// its top-level windows, inside the window manager's frames); 0x0 when none is on the screen.
std::pair<int, int> ShownWindow(pid_t root) {
  std::set<pid_t> tree;
  for (const ProcessStat& p : ProcessTree(root)) tree.insert(p.pid);
  std::pair<int, int> largest{0, 0};
  Display* display = XOpenDisplay(nullptr);
  if (!display) return largest;
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  std::vector<Window> windows{DefaultRootWindow(display)};
  while (!windows.empty()) {
    const Window window = windows.back();
    windows.pop_back();
    Window rootWindow = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &rootWindow, &parent, &children, &count) && children) {
      windows.insert(windows.end(), children, children + count);
      XFree(children);
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left,
                           &data) == Success &&
        data) {
      const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
      if (items == 1 && tree.contains(owner) &&
          attributes.width * attributes.height > largest.first * largest.second)
        largest = {attributes.width, attributes.height};
      XFree(data);
    }
  }
  XCloseDisplay(display);
  return largest;
}

// Until the window manager manages new windows: it has announced itself (_NET_SUPPORTING_WM_CHECK,
// _NET_SUPPORTED) and takes a fresh window (gives it WM_STATE). GDK reads what the manager supports
// once, so no program may start before.
bool WaitForWindowManager() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  const auto has = [display](Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, AnyPropertyType,
                       &type, &format, &items, &left, &data);
    if (data) XFree(data);
    return items > 0;
  };
  bool managed = false;
  for (const double end = Now() + 20; !managed && Now() < end; Sleep(0.1)) {
    if (!has(root, "_NET_SUPPORTING_WM_CHECK") || !has(root, "_NET_SUPPORTED")) continue;
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(display, probe);
    XFlush(display);
    for (const double probeEnd = Now() + 0.5; !managed && Now() < probeEnd; Sleep(0.02))
      managed = has(probe, "WM_STATE");
    XDestroyWindow(display, probe);
    XFlush(display);
  }
  XCloseDisplay(display);
  return managed;
}

struct Program {
  const char* name;
  std::vector<std::string> homeStart;  // starts on the portal's home page
  std::vector<std::string> gameStart;  // starts on the game page
  bool launcher;
};

struct StartSample {
  double seconds = 0;
  bool ok = false;
  std::pair<int, int> window;
};

StartSample MeasureStart(const Program& program) {
  const long after = LastReport();
  const double start = Now();
  const GPid pid = Spawn(program.homeStart);
  StartSample sample;
  const auto painted = NextReport(after, "painted", kHomePath, 60);
  if (painted) {
    sample.seconds = painted->at - start;
    sample.window = ShownWindow(pid);
    sample.ok = painted->visibility == "visible" && sample.window.first > 0;
  }
  if (!sample.ok)
    std::fprintf(
        stderr, "%s: %s\n", program.name,
        painted ? "the page painted but no window of it is on the screen" : "the page did not paint");
  Stop(pid);
  return sample;
}

struct GameSample {
  bool ok = false;
  double fps = 0;
  double cpuPerFrame = 0;  // core-seconds
  double cpuShare = 0;     // of one core over the counted time
  double xPerFrame = 0;    // the X server's core-seconds per frame meanwhile
  Memory playing;
  Memory later;
  bool inTray = false;
  std::pair<int, int> window;
};

GameSample MeasureGame(const Program& program) {
  GameSample sample;
  long after = LastReport();
  const GPid pid = Spawn(program.gameStart);
  const auto painted = NextReport(after, "painted", kGamePath, 90);
  if (!painted) {
    std::fprintf(stderr, "%s: the game page did not paint\n", program.name);
    Stop(pid);
    return sample;
  }
  // Settled: the launcher has hidden itself, the page's first frames and the fonts are done.
  Sleep(3);
  sample.window = ShownWindow(pid);
  // Counted from one report to the one 20 s of the page's time later, the CPU read as each arrives.
  const auto first = NextReport(LastReport(), "frames", kGamePath, 10);
  const auto cpuBefore = TreeCpuSeconds(pid);
  const pid_t x = XServer();
  const double xBefore = CpuSeconds(x);
  std::optional<Report> last = first;
  while (last && last->pageMs - first->pageMs < kPlaySeconds * 1000)
    last = NextReport(last->seq, "frames", kGamePath, 10);
  const auto cpuAfter = TreeCpuSeconds(pid);
  const double xAfter = CpuSeconds(x);
  if (!first || !last || last->frames <= first->frames) {
    std::fprintf(stderr, "%s: the game page stopped reporting its frames\n", program.name);
    Stop(pid);
    return sample;
  }
  const double seconds = (last->pageMs - first->pageMs) / 1000;
  const double frames = static_cast<double>(last->frames - first->frames);
  const double cpu = CpuBetween(cpuBefore, cpuAfter);
  sample.fps = frames / seconds;
  sample.cpuPerFrame = cpu / frames;
  sample.cpuShare = cpu / (last->at - first->at);
  sample.xPerFrame = (xAfter - xBefore) / frames;
  sample.playing = TreeMemory(pid);
  if (program.launcher) {
    // The boss key as the player presses it: the launcher holds F10 on the X server.
    after = LastReport();
    const char* press[] = {"xdotool", "key", "F10", nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(press), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr);
    const auto hidden = NextReport(after, "visibility", kGamePath, 10);
    sample.inTray = hidden && hidden->visibility == "hidden" && ShownWindow(pid).first == 0;
    if (!sample.inTray) std::fprintf(stderr, "%s: the game did not go to the tray\n", program.name);
  }
  Sleep(kTraySeconds);
  sample.later = TreeMemory(pid);
  sample.ok = true;
  Stop(pid);
  return sample;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Mib(long kib) { return static_cast<double>(kib) / 1024; }

void PrintLoad(const char* when) {
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// The StatusNotifierWatcher a desktop's panel runs: without one the boss key only minimises the game.
int RunTray() {
  test_support::TrayWatcher tray;
  if (!tray.Connection()) {
    std::fprintf(stderr, "no session bus: %s\n", tray.Error().c_str());
    return 1;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);  // until the bench ends it
  return 0;
}

std::string Folder(const std::string& path) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  return folder.get();
}

}  // namespace

}  // namespace sljy::gtk

int main(int argc, char** argv) {
  using namespace sljy::gtk;
  if (argc > 1 && !std::strcmp(argv[1], "tray")) return RunTray();
  const int startRounds = argc > 1 ? std::max(0, std::atoi(argv[1])) : 7;
  const int gameRounds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 3;
  GCharPtr self(g_file_read_link("/proc/self/exe", nullptr));
  const std::string build = Folder(self ? self.get() : argv[0]);
  if (!g_file_test(kMiniBrowser, G_FILE_TEST_IS_EXECUTABLE)) {
    std::fprintf(stderr, "no %s (tools/deps installs the package that has it)\n", kMiniBrowser);
    return 1;
  }

  // Both programs on fresh per-user folders of this run, so that no cache of an earlier run counts.
  std::string home = std::string(g_get_tmp_dir()) + "/sljy-peer-bench-XXXXXX";
  if (!g_mkdtemp(home.data())) return 1;
  g_setenv("HOME", home.c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), TRUE);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  // The start by key is a copy of the program named for its key.
  const std::string keyed = home + "/sljy-" + kKey;
  {
    GObjectPtr<GFile> from(g_file_new_for_path((build + "/sljy").c_str()));
    GObjectPtr<GFile> to(g_file_new_for_path(keyed.c_str()));
    if (!g_file_copy(from.get(), to.get(), G_FILE_COPY_NONE, nullptr, nullptr, nullptr, nullptr) ||
        chmod(keyed.c_str(), 0755) != 0) {
      std::fprintf(stderr, "cannot copy %s/sljy\n", build.c_str());
      return 1;
    }
  }
  const std::string gamePage = "http://www." + Portal().domain + "/playgame_ddd/91?server=1&key=" + kKey;
  const Program launcher{"launcher", {build + "/sljy"}, {keyed}, true};
  const Program peer{
      "MiniBrowser", {kMiniBrowser, Portal().home}, {kMiniBrowser, "--full-screen", gamePage}, false};
  LastReport();  // the portal answers, with --bench

  // A window may go between two calls that look at it: Xlib's default answer would end the bench.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // A desktop as players have it: a window manager (MiniBrowser's full screen needs one) and a tray.
  const GPid windowManager = Spawn({"openbox", "--sm-disable"});
  if (!WaitForWindowManager()) {
    std::fprintf(stderr, "openbox did not start\n");
    return 1;
  }
  const GPid tray = Spawn({self ? self.get() : argv[0], "tray"});
  Sleep(1);
  PrintLoad("at the start");
  std::fflush(stdout);

  std::vector<double> launcherStart, peerStart;
  if (startRounds > 0) {
    // One start of each, not counted: both find their folders made, their caches holding the page
    // and the system's file cache holding the libraries.
    MeasureStart(peer);
    MeasureStart(launcher);
  }
  for (int round = 0; round < startRounds; ++round) {
    StartSample ours, theirs;
    if (round % 2 == 0) {
      theirs = MeasureStart(peer);
      ours = MeasureStart(launcher);
    } else {
      ours = MeasureStart(launcher);
      theirs = MeasureStart(peer);
    }
    if (ours.ok && theirs.ok) {
      launcherStart.push_back(ours.seconds);
      peerStart.push_back(theirs.seconds);
    }
    std::printf(
        "start round %d: home page loaded and painted: launcher %.3f s (%dx%d window), MiniBrowser %.3f s "
        "(%dx%d window)%s\n",
        round + 1, ours.seconds, ours.window.first, ours.window.second, theirs.seconds, theirs.window.first,
        theirs.window.second, ours.ok && theirs.ok ? "" : " (not counted)");
    std::fflush(stdout);
  }

  std::vector<double> fps[2], cpu[2], xCpu[2], share[2], pss[2], rss[2], pssLater[2], rssLater[2];
  for (int round = 0; round < gameRounds; ++round) {
    GameSample samples[2];
    if (round % 2 == 0) {
      samples[1] = MeasureGame(peer);
      samples[0] = MeasureGame(launcher);
    } else {
      samples[0] = MeasureGame(launcher);
      samples[1] = MeasureGame(peer);
    }
    for (int i = 0; i < 2; ++i) {
      const GameSample& s = samples[i];
      std::printf(
          "game round %d, %s (%dx%d window): %.1f frames/s, %.2f %% of a core-second per frame (%.0f %% of "
          "a core; X server %.2f %%), playing PSS %.1f MiB (RSS %.1f MiB), a minute later%s PSS %.1f MiB "
          "(RSS %.1f MiB)%s\n",
          round + 1, i == 0 ? "game window" : "MiniBrowser full screen", s.window.first, s.window.second,
          s.fps, s.cpuPerFrame * 100, s.cpuShare * 100, s.xPerFrame * 100, Mib(s.playing.pssKiB),
          Mib(s.playing.rssKiB),
          i == 0 ? (s.inTray ? " in the tray" : " (not in the tray)") : " still playing", Mib(s.later.pssKiB),
          Mib(s.later.rssKiB), s.ok ? "" : " (failed)");
      if (!s.ok) continue;
      fps[i].push_back(s.fps);
      cpu[i].push_back(s.cpuPerFrame);
      xCpu[i].push_back(s.xPerFrame);
      share[i].push_back(s.cpuShare);
      pss[i].push_back(static_cast<double>(s.playing.pssKiB));
      rss[i].push_back(static_cast<double>(s.playing.rssKiB));
      pssLater[i].push_back(static_cast<double>(s.later.pssKiB));
      rssLater[i].push_back(static_cast<double>(s.later.rssKiB));
    }
    std::fflush(stdout);
  }
  PrintLoad("at the end");

  std::printf("\nlauncher against MiniBrowser, medians of one run (ratio launcher / MiniBrowser):\n");
  if (!launcherStart.empty()) {
    const double ours = Median(launcherStart), theirs = Median(peerStart);
    std::printf(
        "start to the first paint, home page loaded (%zu rounds): %.3f s / %.3f s = %.2f (goal <= 1.1)\n",
        launcherStart.size(), ours, theirs, ours / theirs);
  }
  if (!fps[0].empty() && !fps[1].empty()) {
    const auto line = [](const char* what, const std::vector<double>& ours, const std::vector<double>& theirs,
                         double scale, const char* unit, const char* goal) {
      const double a = Median(ours), b = Median(theirs);
      std::printf("%s: %.2f%s / %.2f%s = %.2f%s\n", what, a * scale, unit, b * scale, unit, a / b, goal);
    };
    std::printf("game page, %zu and %zu rounds of %.0f s:\n", fps[0].size(), fps[1].size(), kPlaySeconds);
    line("  frames per second", fps[0], fps[1], 1, "", " (goal >= 1)");
    line("  CPU per frame, whole process tree", cpu[0], cpu[1], 100, " % core-s", " (goal <= 1.05)");
    line("  the X server's CPU per frame meanwhile (in neither tree)", xCpu[0], xCpu[1], 100, " % core-s",
         "");
    line("  CPU, whole process tree", share[0], share[1], 100, " % of a core", "");
    line("  PSS playing", pss[0], pss[1], 1.0 / 1024, " MiB", "");
    line("  RSS playing", rss[0], rss[1], 1.0 / 1024, " MiB", "");
    line("  PSS a minute later (launcher: game in the tray; MiniBrowser: playing)", pssLater[0], pssLater[1],
         1.0 / 1024, " MiB", "");
    line("  RSS a minute later", rssLater[0], rssLater[1], 1.0 / 1024, " MiB", "");
  }

  for (const GPid companion : {tray, windowManager}) {
    kill(companion, SIGTERM);
    waitpid(companion, nullptr, 0);
    g_spawn_close_pid(companion);
  }
  const std::string remove = "rm -rf '" + home + "' 2>/dev/null";
  static_cast<void>(std::system(remove.c_str()));
  return 0;
}
