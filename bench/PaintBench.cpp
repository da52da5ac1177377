// Paints the launcher again and again under the real window system and reports the time per
// paint and whether GDI or USER objects grow. Usage: paint_bench [paints, default 10000]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "support/ProgramWindows.h"
#include "support/Windows.h"
#include "windows/ui/Application.h"

namespace sljy::win {

namespace {

// Runs two timed loops over one set of program windows: the first repaints the launcher through
// Refresh, the second calls UpdateBackdrop alone, and each total is divided by the paint count.
// Handle counts are read just before and just after the first loop. The times are only printed,
// while the exit code depends on the handle counts.
double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

}  // namespace sljy::win

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::win;
  const int paints = argc > 1 ? std::atoi(argv[1]) : 10000;
  test_support::ProgramWindows program;
  program.TaskbarHost()->Show();
  // These paints come before the baseline, so whatever the first paints create and keep counts as
  // already there, not as growth.
  for (int i = 0; i < 20; ++i) program.Launcher()->Refresh();

  const HANDLE process = ::GetCurrentProcess();
  const DWORD gdiBefore = ::GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD userBefore = ::GetGuiResources(process, GR_USEROBJECTS);
  const unsigned markBefore = test_support::GdiHandleHighWater();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < paints; ++i) program.Launcher()->Refresh();
  const double paint = Milliseconds(std::chrono::steady_clock::now() - start) / paints;
  const DWORD gdiAfter = ::GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD userAfter = ::GetGuiResources(process, GR_USEROBJECTS);
  // Read before the backdrop loop starts, so handles that loop makes do not affect the result.
  const unsigned markAfter = test_support::GdiHandleHighWater();

  start = std::chrono::steady_clock::now();
  for (int i = 0; i < paints; ++i) program.Launcher()->UpdateBackdrop();
  const double backdrop = Milliseconds(std::chrono::steady_clock::now() - start) / paints;

  std::printf("paints: %d\n", paints);
  std::printf("GDI objects: %lu before, %lu after\n", gdiBefore, gdiAfter);
  std::printf("USER objects: %lu before, %lu after\n", userBefore, userAfter);
  std::printf("GDI handle high-water mark: %u before, %u after\n", markBefore, markAfter);
  std::printf("whole paint: %.3f ms; backdrop update alone: %.3f ms (%.2f of the paint)\n", paint, backdrop,
              backdrop / paint);
  // Both object counts must match exactly, so even a drop fails. The high-water mark has some
  // slack: from 1000, an end value of 1063 passes and 1064 returns 1.
  return gdiAfter == gdiBefore && userAfter == userBefore && markAfter < markBefore + 64 ? 0 : 1;
}
