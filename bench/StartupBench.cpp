// Time from process start until the launcher window is on the screen, side by side with a bare Win32
// program that shows one window, then where the launcher's start-up time goes, step by step in this
// process. Usage (inside a display, under Wine): startup_bench SLJY_EXE BARE_EXE [runs, default 7]
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Shortcut.h"
#include "app/Wiring.h"
#include "game/GameView.h"
#include "hostwindows/Unit3.h"
#include "hostwindows/Unit6.h"
#include "launcher/LoginView.h"
#include "platform/Shell.h"
#include "support/Processes.h"
#include "support/Windows.h"
#include "ui/Application.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Starts the program and waits until a visible window of the class appears; then ends it through
// `mainClass`, the window whose closing ends the program. Milliseconds, or a negative number on failure.
double TimeToVisible(const std::wstring& exe, const wchar_t* shownClass, const wchar_t* mainClass) {
  const Clock::time_point start = Clock::now();
  testing_support::ChildProcess process(exe);
  double elapsed = -1;
  const Clock::time_point deadline = start + 60s;
  HWND shown = nullptr;
  while (Clock::now() < deadline) {
    if (!shown) shown = testing_support::WaitForWindow(process.Id(), shownClass, 0ms);
    if (shown && ::IsWindowVisible(shown)) {
      elapsed = Milliseconds(Clock::now() - start);
      break;
    }
    std::this_thread::sleep_for(1ms);
  }
  if (const HWND main = testing_support::WaitForWindow(process.Id(), mainClass, 5s))
    ::PostMessageW(main, WM_CLOSE, 0, 0);
  process.WaitForExit(30s);
  return elapsed;
}

double TimeOnce(const std::function<void()>& step) {
  const Clock::time_point start = Clock::now();
  step();
  return Milliseconds(Clock::now() - start);
}

// The 96-DPI pictures: what a start on a 100 % screen decodes (the finer ones end in _150 and _200).
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  if (IS_INTRESOURCE(name)) return TRUE;
  const std::wstring text = name;
  const bool finer = text.size() > 4 && (text.ends_with(L"_150") || text.ends_with(L"_200"));
  if (!finer) reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(text);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench SLJY_EXE BARE_EXE [runs]\n");
    return 2;
  }
  const std::wstring sljy = argv[1];
  const std::wstring bare = argv[2];
  const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 7;

  // Alternating, so that both see the same machine load.
  std::vector<double> launcher, baseline;
  TimeToVisible(sljy, L"TForm1", L"TForm6");  // warm the file cache and Wine's services
  TimeToVisible(bare, L"BareWindow", L"BareWindow");
  for (int i = 0; i < runs; ++i) {
    launcher.push_back(TimeToVisible(sljy, L"TForm1", L"TForm6"));
    baseline.push_back(TimeToVisible(bare, L"BareWindow", L"BareWindow"));
  }
  if (std::count_if(launcher.begin(), launcher.end(), [](double t) { return t < 0; }) ||
      std::count_if(baseline.begin(), baseline.end(), [](double t) { return t < 0; })) {
    std::fprintf(stderr, "a program did not show its window in time\n");
    return 1;
  }
  const double ours = Median(launcher), theirs = Median(baseline);
  std::printf("process start to visible window, median of %d runs\n", runs);
  std::printf("  launcher (TForm1)  %8.1f ms\n  bare Win32 window  %8.1f ms\n  ratio              %8.2f\n\n",
              ours, theirs, ours / theirs);

  // Where the launcher's time goes: the same steps in this process, in start-up order.
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"sljy-startup-bench";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::pair<const char*, double>> steps;
  steps.emplace_back("self-install copy", TimeOnce([&] {
                       ::CopyFileW(sljy.c_str(), (folder + L"\\sljy.exe").c_str(), FALSE);
                     }));
  steps.emplace_back("desktop shortcut", TimeOnce([&] {
                       app::TShortcutCfg cfg;
                       cfg.Name = L"bench";
                       cfg.Folder = folder;
                       cfg.Target = folder + L"\\sljy.exe";
                       cfg.Arguments = L"/n";
                       cfg.ShowCmd = SW_SHOWNORMAL;
                       app::CreateShortcut(cfg, -1);
                     }));
  std::vector<std::wstring> pictures;
  ::EnumResourceNamesW(nullptr, MAKEINTRESOURCEW(10) /* RT_RCDATA */, CollectName,
                       reinterpret_cast<LONG_PTR>(&pictures));
  steps.emplace_back("pictures (decode, premultiply)", TimeOnce([&] {
                       for (const std::wstring& name : pictures) ui::TPicture::FromResource(name.c_str());
                     }));
  {
    ui::TApplication app;
    steps.emplace_back("OLE initialisation", TimeOnce([&] { app.Initialize(); }));
    app.MainFormOnTaskBar = true;
    steps.emplace_back("taskbar host window", TimeOnce([&] { app.CreateForm(Form6, app::ProgramPeers()); }));
    steps.emplace_back("backdrop window", TimeOnce([&] { app.CreateForm(Form3, app::ProgramPeers()); }));
    steps.emplace_back("launcher window (pictures, browser, registry)", TimeOnce([&] { app.CreateForm(Form1, app::ProgramPeers()); }));
    steps.emplace_back("  of which feature-control registry", TimeOnce([&] {
                         TForm1::SetPermissions(L"FEATURE_BROWSER_EMULATION", 10000);
                         for (const wchar_t* f : {L"FEATURE_BLOCK_LMZ_IMG", L"FEATURE_BLOCK_LMZ_OBJECT",
                                                  L"FEATURE_BLOCK_LMZ_SCRIPT",
                                                  L"FEATURE_Cross_Domain_Redirect_Mitigation",
                                                  L"FEATURE_GPU_RENDERING"})
                           TForm1::SetPermissions(f, 1);
                       }));
    steps.emplace_back("  of which a browser control", TimeOnce([&] {
                         browser::TWebBrowser extra(Form1->Handle(), 0, 0, 10, 10);
                         extra.Navigate(L"about:blank");
                       }));
    steps.emplace_back("game window", TimeOnce([&] { app.CreateForm(Form2, app::ProgramPeers()); }));
    steps.emplace_back("first launcher paint", TimeOnce([&] { Form1->Refresh(); }));
  }
  testing_support::RemoveTree(folder);
  std::printf("where the launcher's start-up goes (one run, this process)\n");
  for (const auto& [what, ms] : steps) std::printf("  %-48s %8.1f ms\n", what, ms);
  return 0;
}
