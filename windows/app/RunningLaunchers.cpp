/*
 * Finds other processes' launcher windows by enumerating the top-level windows, and ends their
 * owners by posting each window a close. The wait goes first to the process handles that could be
 * opened, then repeats the window search until it comes back empty. One deadline covers both.
 */
#include "RunningLaunchers.h"

#include <windows.h>

#include <vector>

#include "core/ProductNames.h"
#include "windows/platform/Handles.h"

namespace sljy::win::app {

std::vector<HWND> LauncherHostsOfOtherProcesses() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(hwnd, &processId);
        if (processId == ::GetCurrentProcessId()) return TRUE;
        // Longer text is cut to 15 and 31 characters, so a constant beyond that would never match.
        wchar_t className[16] = {};
        wchar_t caption[32] = {};
        ::GetClassNameW(hwnd, className, 16);
        ::GetWindowTextW(hwnd, caption, 32);
        if (::lstrcmpW(className, core::names::kTaskbarHostClass) == 0 &&
            ::lstrcmpW(caption, core::names::kProductNameW) == 0)
          reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool EndRunningLaunchers(std::chrono::milliseconds timeout) {
  const std::vector<HWND> hosts = LauncherHostsOfOtherProcesses();
  if (hosts.empty()) return true;
  std::vector<platform::UniqueHandleValue> processes;
  for (HWND host : hosts) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(host, &processId);
    // Opened before the close is posted, so the id cannot pass to another process before the wait.
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId)) processes.emplace_back(process);
    ::PostMessageW(host, WM_CLOSE, 0, 0);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The waits share one budget: of 5000 ms, a first wait of 3000 leaves 2000.
  auto left = [&] {
    const auto now = std::chrono::steady_clock::now();
    return now >= deadline
               ? 0
               : static_cast<DWORD>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
  };
  for (const auto& process : processes) ::WaitForSingleObject(process.get(), left());
  // A process we may not wait on is watched through its window.
  while (!LauncherHostsOfOtherProcesses().empty()) {
    if (left() == 0) return false;
    ::Sleep(50);
  }
  return true;
}

}  // namespace sljy::win::app
