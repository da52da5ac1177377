// What the program asks about processes: this one's token, which programs run now, and who runs
// another one.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace sljy::win::platform {

// True when this process runs with an administrator's full token (elevated, or with UAC off). When
// that cannot be told, it counts as elevated: the caller then takes the careful road.
bool RunsElevated() noexcept;

// Whether a process of that executable file name runs now, this one included. When that cannot be
// told, it counts as running.
bool ProgramRuns(const std::wstring& fileName);

// Who a process runs as: its token's user, its session and its integrity level.
struct ProcessIdentity {
  std::vector<BYTE> user;  // the user's SID
  DWORD session = 0;
  DWORD integrity = 0;  // the mandatory label's level (SECURITY_MANDATORY_*_RID)
};

// Of a process handle with PROCESS_QUERY_LIMITED_INFORMATION access; nothing when any part cannot be
// read.
std::optional<ProcessIdentity> IdentityOf(HANDLE process);

// The full Win32 path of the process's executable; empty when the system does not tell.
std::wstring ImagePath(HANDLE process);

}  // namespace sljy::win::platform
