// The program's place on the desktop: the self-installed copy, its desktop entries and the autostart
// entry (linux/Uninstall removes them).
#pragma once

#include <string>

#include "core/ProductNames.h"
#include "linux/Folders.h"

namespace sljy::gtk {

inline constexpr auto& kDesktopEntryName = core::names::kProductName;
inline constexpr auto& kDesktopFileName = core::names::kDesktopFile;
// The program's windows' WM_CLASS (the program name GLib gives GDK), whatever the file is called.
inline constexpr auto& kWindowClass = core::names::kExecutableStem;

// The installed copy's path: <data>/sljy.
std::string InstalledCopy(const Folders& folders);

// The running executable's path.
std::string RunningExecutable();

// Copies the running executable to the installed copy (unless it is that copy), writes its icon and
// the desktop entries for it. Each step may fail on its own; a start never stops for one.
void InstallSelf(const Folders& folders);

// The autostart entry for the installed copy (the running executable where there is none); false when
// it could not be written.
bool WriteAutostartEntry(const Folders& folders);

// A desktop entry's Exec value for one program path, quoted and escaped as the entry format asks.
std::string DesktopExec(const std::string& path);

}  // namespace sljy::gtk
