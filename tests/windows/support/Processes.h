// Starting programs and finding their windows, for tests that drive the real executable.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "windows/platform/Handles.h"

namespace sljy::win::test_support {

// "/work/x" as Wine sees it: "Z:\work\x".
std::wstring FromUnixPath(const std::string& unixPath);

// Makes the program the system's http handler, as a browser is registered ("program" "%1").
bool SetHttpHandler(const std::wstring& program);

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

// Every top-level window of the process.
std::vector<HWND> TopLevelWindows(DWORD processId);

// Stand-ins for Windows' DLLs that are not KnownDLLs (tests/fixtures/PlantedDll.cpp), put where
// the program looks first for a DLL it imports the usual way: Windows searches the program's own
// folder before System32 for them. Wine prefers its built-in DLLs unless told otherwise, so while
// this lives, processes that start prefer a DLL of those names found on the search path (Wine's
// DllOverrides in the registry, read as a process starts).
// VERSION.dll is left out: Wine's own user32 imports it at every process's start, which on
// Windows no system DLL does.
class PlantedDlls {
 public:
  // From the build's folder of stand-ins (a Linux path) into the folder.
  PlantedDlls(const std::string& standInsUnixPath, const std::wstring& folder);
  PlantedDlls(const PlantedDlls&) = delete;
  PlantedDlls& operator=(const PlantedDlls&) = delete;
  // Takes the stand-ins and their marks away again.
  ~PlantedDlls();
  bool Planted() const { return planted_; }
  // "<program> loaded <DLL>" for every mark a stand-in left in the folder.
  std::vector<std::wstring> Loads() const;

 private:
  std::wstring folder_;
  bool planted_ = true;
};

}  // namespace sljy::win::test_support
