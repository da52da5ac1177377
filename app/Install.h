// Self-installation: a copy of the running executable under the user's profile and a desktop
// shortcut to it, refreshed on every start.
#pragma once

namespace app {

// Every failure is silent; start-up goes on whatever happens here.
void InstallCopyAndShortcut();

}  // namespace app
