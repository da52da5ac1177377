// Time from process start until the launcher is on the screen, side by side with a bare Win32
// program that shows one window, alternating in one run; then where the launcher's time goes, from
// the stamps the program itself writes (SLJY_STARTUP_TRACE). Usage (inside a display, under Wine):
// startup_bench SLJY_EXE BARE_EXE [runs, default 7 [EARLIER_SLJY_EXE]]; an earlier build, when
// given, runs in the same alternation so that a change is measured under the same load, each build
// finding the installed copy and shortcut its own last start left.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "windows/app/Install.h"
#include "core/ProductNames.h"
#include "windows/platform/Shell.h"
#include "support/Processes.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

long long Counter() {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double CounterMs(long long ticks) {
  LARGE_INTEGER frequency{};
  ::QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

struct Stamp {
  std::string what;
  double ms;  // since the process was started
};

std::vector<Stamp> ReadStamps(const std::wstring& file, long long start) {
  std::vector<Stamp> stamps;
  std::istringstream lines(test_support::ReadFileBytes(file).value_or(""));
  long long counter = 0;
  std::string what;
  while (lines >> counter && std::getline(lines >> std::ws, what))
    stamps.push_back(Stamp{what, CounterMs(counter - start)});
  return stamps;
}

struct Run {
  double visible = -1;     // the window of the class is visible
  double firstPaint = -1;  // the program's stamp of its first paint
  std::vector<Stamp> stamps;
};

// Starts the program with the trace on, waits until a visible window of the class appears and the
// program has stamped `paintMark`, then ends it through `mainClass`, the window whose closing ends
// the program.
Run TimeStart(const std::wstring& exe, const std::wstring& trace, const wchar_t* shownClass,
              const wchar_t* mainClass, const char* paintMark, const std::wstring& arguments = L"") {
  ::DeleteFileW(trace.c_str());
  Run run;
  const long long start = Counter();
  test_support::ChildProcess process(exe, arguments);
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  HWND shown = nullptr;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!shown) shown = test_support::WaitForWindow(process.Id(), shownClass, 0ms);
    if (run.visible < 0 && shown && ::IsWindowVisible(shown)) run.visible = CounterMs(Counter() - start);
    if (run.visible >= 0) {
      run.stamps = ReadStamps(trace, start);
      const auto painted = std::find_if(run.stamps.begin(), run.stamps.end(),
                                        [&](const Stamp& s) { return s.what == paintMark; });
      if (painted != run.stamps.end()) {
        run.firstPaint = painted->ms;
        break;
      }
    }
    std::this_thread::sleep_for(1ms);
  }
  if (const HWND main = test_support::WaitForWindow(process.Id(), mainClass, 5s))
    ::PostMessageW(main, WM_CLOSE, 0, 0);
  process.WaitForExit(30s);
  return run;
}

// What a launcher build leaves for its next start (the installed copy and the desktop shortcut), set
// aside while another build runs: each then starts as it would after its own last start, rather than
// finding the other build's copy to replace at every start.
class InstalledState {
 public:
  InstalledState() {
    if (const auto where = app::FindInstallLocation()) files_.push_back(where->installedCopy);
    if (const auto desktop = platform::SpecialFolderPath(CSIDL_DESKTOP))
      files_.push_back(*desktop + L"\\" + core::names::kShortcutFile);
  }
  void Keep(int build) const {
    for (const std::wstring& file : files_)
      ::MoveFileExW(file.c_str(), Kept(file, build).c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  void Restore(int build) const {
    for (const std::wstring& file : files_)
      ::MoveFileExW(Kept(file, build).c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

 private:
  static std::wstring Kept(const std::wstring& file, int build) {
    return file + L".bench" + std::to_wstring(build);
  }
  std::vector<std::wstring> files_;
};

}  // namespace

}  // namespace sljy::win

int wmain(int argc, wchar_t** argv) {
  using namespace sljy;
  using namespace sljy::win;
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench SLJY_EXE BARE_EXE [runs [EARLIER_SLJY_EXE]]\n");
    return 2;
  }
  const std::wstring sljy = argv[1];
  const std::wstring bare = argv[2];
  const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 7;
  const std::wstring earlierSljy = argc > 4 ? argv[4] : L"";

  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring trace = std::wstring(temp) + L"sljy-startup-trace.txt";
  ::SetEnvironmentVariableW(L"SLJY_STARTUP_TRACE", trace.c_str());  // the children inherit it

  const InstalledState installed;
  auto launcher = [&](const std::wstring& exe) {
    const int build = exe == sljy ? 0 : 1;
    if (!earlierSljy.empty()) installed.Restore(build);
    Run run =
        TimeStart(exe, trace, core::names::kLauncherClass, core::names::kTaskbarHostClass, "launcher paint");
    if (!earlierSljy.empty()) installed.Keep(build);
    return run;
  };
  auto baseline = [&] { return TimeStart(bare, trace, L"BareWindow", L"BareWindow", "first paint"); };
  // The same program showing the windows the launcher shows (an owner, two layered windows): what the
  // system spends on those, told apart from what the launcher spends.
  auto skinnedBaseline = [&] {
    return TimeStart(bare, trace, L"BareWindow", L"BareWindow", "first paint", L"/skinned");
  };
  // Alternating, so that all see the same machine load; the first pair warms the file cache and
  // Wine's services.
  launcher(sljy);
  if (!earlierSljy.empty()) launcher(earlierSljy);
  baseline();
  skinnedBaseline();
  std::vector<Run> ours, theirs, skinned, earlier;
  std::vector<std::function<void()>> round{[&] { ours.push_back(launcher(sljy)); },
                                           [&] { theirs.push_back(baseline()); },
                                           [&] { skinned.push_back(skinnedBaseline()); }};
  if (!earlierSljy.empty()) round.push_back([&] { earlier.push_back(launcher(earlierSljy)); });
  for (int i = 0; i < runs; ++i) {
    // Each program takes each place in the round in turn: the start right after a launcher's end
    // was seen to be slower (Wine still clearing up after it).
    for (size_t k = 0; k < round.size(); ++k) round[(i + k) % round.size()]();
  }
  auto failed = [](const Run& r) { return r.visible < 0 || r.firstPaint < 0; };
  if (std::any_of(ours.begin(), ours.end(), failed) || std::any_of(theirs.begin(), theirs.end(), failed) ||
      std::any_of(skinned.begin(), skinned.end(), failed) ||
      std::any_of(earlier.begin(), earlier.end(), failed)) {
    std::fprintf(stderr,
                 "a program did not show and paint its window in time (is it built with the trace?)\n");
    return 1;
  }
  auto median = [](const std::vector<Run>& all, double Run::*field) {
    std::vector<double> values;
    for (const Run& r : all) values.push_back(r.*field);
    return Median(values);
  };
  const double oursVisible = median(ours, &Run::visible), theirsVisible = median(theirs, &Run::visible);
  const double oursPaint = median(ours, &Run::firstPaint), theirsPaint = median(theirs, &Run::firstPaint);
  std::printf("process start to the window, median of %d alternating runs\n", runs);
  std::printf("                       visible   first paint\n");
  std::printf("  launcher (LauncherWindow)  %8.1f ms  %8.1f ms\n", oursVisible, oursPaint);
  std::printf("  bare Win32 window  %8.1f ms  %8.1f ms\n", theirsVisible, theirsPaint);
  std::printf("  ratio              %8.2f     %8.2f\n", oursVisible / theirsVisible, oursPaint / theirsPaint);
  const double skinnedVisible = median(skinned, &Run::visible),
               skinnedPaint = median(skinned, &Run::firstPaint);
  std::printf("  bare skinned windows %6.1f ms  %8.1f ms\n", skinnedVisible, skinnedPaint);
  std::printf("  their ratio to bare %7.2f     %8.2f\n", skinnedVisible / theirsVisible,
              skinnedPaint / theirsPaint);
  std::printf("  launcher / skinned %8.2f     %8.2f\n", oursVisible / skinnedVisible,
              oursPaint / skinnedPaint);
  if (!earlier.empty()) {
    const double visible = median(earlier, &Run::visible), paint = median(earlier, &Run::firstPaint);
    std::printf("  earlier launcher   %8.1f ms  %8.1f ms\n", visible, paint);
    std::printf("  its ratio to bare  %8.2f     %8.2f\n", visible / theirsVisible, paint / theirsPaint);
    std::printf("  launcher / earlier %8.2f     %8.2f\n", oursVisible / visible, oursPaint / paint);
  }
  std::printf("  each run, first paint (launcher/bare/skinned%s):", earlier.empty() ? "" : "/earlier");
  for (int i = 0; i < runs; ++i) {
    std::printf(" %.0f/%.0f/%.0f", ours[i].firstPaint, theirs[i].firstPaint, skinned[i].firstPaint);
    if (!earlier.empty()) std::printf("/%.0f", earlier[i].firstPaint);
  }
  std::printf("\n\n");

  // Each step is the time from the stamp before it to its own first one; medians over the runs, in
  // the order the runs stamped them.
  std::vector<std::string> order;
  auto stepMedians = [&](const std::vector<Run>& all) {
    std::map<std::string, std::vector<double>> steps;
    for (const Run& r : all) {
      double previous = 0;
      std::vector<std::string> seen;
      for (const Stamp& s : r.stamps) {
        if (std::find(seen.begin(), seen.end(), s.what) != seen.end()) continue;  // a later paint
        seen.push_back(s.what);
        if (std::find(order.begin(), order.end(), s.what) == order.end()) order.push_back(s.what);
        steps[s.what].push_back(s.ms - previous);
        previous = s.ms;
      }
    }
    std::map<std::string, double> medians;
    for (const auto& [what, values] : steps) medians[what] = Median(values);
    return medians;
  };
  const std::map<std::string, double> oursSteps = stepMedians(ours);
  const std::map<std::string, double> earlierSteps = stepMedians(earlier);
  std::vector<double> bareEntry;
  for (const Run& r : theirs) bareEntry.push_back(r.stamps.empty() ? 0 : r.stamps.front().ms);
  std::printf("where the launcher's time goes (its own stamps; each step ends at its stamp), median ms\n");
  std::printf("  %-40s %8s %8s\n", "", "launcher", earlier.empty() ? "" : "earlier");
  std::printf("  %-40s %8.1f\n", "bare window: process entry", Median(bareEntry));
  for (const std::string& what : order) {
    auto at = [&](const std::map<std::string, double>& m) {
      const auto found = m.find(what);
      return found == m.end() ? std::string("-") : std::to_string(found->second).substr(0, 6);
    };
    std::printf("  %-40s %8s %8s\n", what.c_str(), at(oursSteps).c_str(),
                earlier.empty() ? "" : at(earlierSteps).c_str());
  }
  ::DeleteFileW(trace.c_str());
  return 0;
}
