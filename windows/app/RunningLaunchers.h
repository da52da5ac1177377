// The launchers of this session that another start finds running: asked to end before a removal.
#pragma once

#include <chrono>

namespace app {

// Closes every running launcher's taskbar host, which ends it, and waits up to `timeout` for them
// all. True when none runs any more.
bool EndRunningLaunchers(std::chrono::milliseconds timeout);

}  // namespace app
