// Self-installation: a copy of the running executable under the user's profile and a desktop
// shortcut to it, refreshed on every start.
#pragma once

#include <optional>
#include <string>

#include "core/Texts.h"

namespace sljy::win::app {

struct InstallLocation {
  std::wstring brandFolder;    // profile\brindle
  std::wstring installFolder;  // profile\brindle\SLJYGame
  std::wstring installedCopy;  // profile\brindle\SLJYGame\sljy.exe
};

// Nothing without a readable profile, or with one so deep that the copy's path would not fit
// MAX_PATH: there is nowhere sound to install then.
std::optional<InstallLocation> FindInstallLocation();

// Every failure is silent; start-up goes on whatever happens here. The location, when the install
// folder is there to hold the copy.
std::optional<InstallLocation> InstallCopyAndShortcut();

}  // namespace sljy::win::app
