// The launchers of this session that another start finds running: asked to end before a removal.
#pragma once

#include <windows.h>

#include <chrono>
#include <vector>

namespace sljy::win::app {

// The taskbar hosts of other processes, front to back: by class and caption both, so that another
// program's window of the same class is left alone.
std::vector<HWND> LauncherHostsOfOtherProcesses();

// Closes every running launcher's taskbar host, which ends it, and waits up to `timeout` for them
// all. True when none runs any more.
bool EndRunningLaunchers(std::chrono::milliseconds timeout);

}  // namespace sljy::win::app
