// "/uninstall": the removal of every piece the launcher put on the machine.
#pragma once

#include "UninstallCommandLine.h"

namespace sljy::win::app {

// Asks, ends a running launcher, removes every piece and reports what stays. Creates no window of
// the launcher. Returns the process's exit code: 0 done, 1 cancelled, 2 something was left.
int RunUninstall(const UninstallRequest& request);

}  // namespace sljy::win::app
