// The per-user entry in Windows' list of installed programs, and the removal it starts.
#pragma once

#include <windows.h>

#include <optional>

#include "Install.h"

namespace app {

// Below HKEY_CURRENT_USER.
inline constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SLJYGame";

// Writes or refreshes the entry for the installed copy, and notes this executable's file name,
// under which the launcher writes its browser settings. Silent on every failure; never throws.
void WriteUninstallEntry(const InstallLocation& where) noexcept;

struct UninstallRequest {
  // Set in the temporary copy that finishes a removal started by the installed copy: the first
  // process, whose file can only go once it has ended. The question has been asked already.
  HANDLE waitFor = nullptr;
};

// "/uninstall" or "-uninstall" among the arguments, in any case; nothing otherwise.
std::optional<UninstallRequest> UninstallRequestFromCommandLine();

// Asks, ends a running launcher, removes every piece and reports what stays. Creates no window of
// the launcher. Returns the process's exit code: 0 done, 1 cancelled, 2 something was left.
int RunUninstall(const UninstallRequest& request);

}  // namespace app
