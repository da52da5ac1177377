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
  // This executable, when the installed copy looked like it (the same size and last-write time) and
  // its bytes are still to be compared.
  std::wstring copyToVerify;
};

// Nothing without a readable profile, or with one so deep that the copy's path would not fit
// MAX_PATH: there is nowhere sound to install then.
std::optional<InstallLocation> FindInstallLocation();

// Every failure is silent; start-up goes on whatever happens here. The location, when the install
// folder is there to hold the copy.
std::optional<InstallLocation> InstallCopyAndShortcut();

// Compares the bytes of a copy that only looked current and replaces it (with its shortcut) when they
// differ. Off the window thread, and before the process ends: until then no other start runs the copy.
void VerifyInstalledCopy(const InstallLocation& where) noexcept;

}  // namespace sljy::win::app
