// The per-user entry in Windows' list of installed programs: written at every start for the installed
// copy, read and removed by the uninstaller. It also records the executable file names the launcher
// has run under, each of which carries browser settings of its own.
#pragma once

#include <string>
#include <vector>

#include "Install.h"

namespace sljy::win::app {

// Writes or refreshes the entry for the installed copy, and notes this executable's file name.
// A name carrying a login key is never noted; one an earlier version noted is dropped, with the
// browser settings a run that never reached its end left under it. Silent on every failure; never
// throws.
void WriteUninstallEntry(const InstallLocation& where) noexcept;

// Removes the browser values that a keyed copy of this program ("sljy-KEY.exe") left under its
// name when it was ended before it could take them away itself (killed, or a crash): those of every
// such name under FeatureControl whose copy does not run now. Silent on every failure; never throws.
void RemoveKeyedValuesLeftBehind() noexcept;

// The plain executable file names the entry records.
std::vector<std::wstring> RecordedNames();

// True when the entry is gone, or was never there.
bool RemoveUninstallEntry();

// Adds a plain executable file name to the list, once whatever its case; anything else is left out.
void AddName(std::vector<std::wstring>& names, const std::wstring& name);

}  // namespace sljy::win::app
