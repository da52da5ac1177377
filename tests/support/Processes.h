// Starting programs and finding their windows, for tests that drive the real executable.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/Handles.h"

namespace testing_support {

// "/work/x" as Wine sees it: "Z:\work\x".
std::wstring FromUnixPath(const std::string& unixPath);

class ChildProcess {
 public:
  // Starts the program with the given command-line arguments appended to its quoted path.
  explicit ChildProcess(const std::wstring& program, const std::wstring& arguments = L"");
  DWORD Id() const noexcept { return id_; }
  bool HasExited() const;
  // The exit code, or nothing (and the process is killed) when it has not ended in time.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout);
  ~ChildProcess();

 private:
  platform::UniqueHandleValue process_;
  DWORD id_ = 0;
};

// Runs a command line (a Linux program by its path works too, through Wine) and waits for it.
std::optional<DWORD> RunAndWait(const std::wstring& commandLine, std::chrono::milliseconds timeout);

// A top-level window of the given class that belongs to the process, waiting for it to appear.
HWND WaitForWindow(DWORD processId, const wchar_t* className, std::chrono::milliseconds timeout);

}  // namespace testing_support
