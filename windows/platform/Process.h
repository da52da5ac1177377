// What the uninstaller asks about processes: this one's token, and which programs run now.
#pragma once

#include <string>

namespace platform {

// True when this process runs with an administrator's full token (elevated, or with UAC off). When
// that cannot be told, it counts as elevated: the caller then takes the careful road.
bool RunsElevated() noexcept;

// Whether a process of that executable file name runs now, this one included. When that cannot be
// told, it counts as running.
bool ProgramRuns(const std::wstring& fileName);

}  // namespace platform
