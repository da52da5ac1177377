/*
 * Appends timing lines to a file named by the environment. The variable is read and the file
 * opened once, on the first mark; that handle, or its absence, then serves every later mark in the
 * process.
 */
#include "StartupTrace.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Handles.h"

namespace sljy::win::platform {
namespace {

UniqueFileHandle OpenTrace() noexcept {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"SLJY_STARTUP_TRACE", path, MAX_PATH);
  // For a value that does not fit, the call returns the size needed, so such a path turns tracing
  // off.
  if (length == 0 || length >= MAX_PATH) return {};
  // Appends only: several processes may share one file, and nothing there is read back.
  return UniqueFileHandle(::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

void StartupMark(const char* what) noexcept {
  static const UniqueFileHandle trace = OpenTrace();
  if (!trace) return;
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  // Room for the longest line: 20 characters of number, a space, 120 of text, the newline and the
  // terminator.
  char line[160];
  const int length =
      std::snprintf(line, sizeof line, "%lld %.120s\n", static_cast<long long>(now.QuadPart), what);
  if (length <= 0) return;
  DWORD written = 0;
  ::WriteFile(trace.get(), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

}  // namespace sljy::win::platform
