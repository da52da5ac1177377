// Start-up stamps for the start-up benchmark. With the environment variable SLJY_STARTUP_TRACE
// naming a file, each mark appends "<QueryPerformanceCounter> <what>" to it as one line; the
// counter is the machine's, so a parent process can set the stamps against its own clock.
// Without the variable a mark costs a flag test.
#pragma once

namespace sljy::win::platform {

void StartupMark(const char* what) noexcept;

}  // namespace sljy::win::platform
