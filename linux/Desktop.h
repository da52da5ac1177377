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

// Whether `program` (a running executable's path) is the Debian package's: the package manager put it
// there with its menu entry and icons, and removes them.
bool FromPackage(const std::string& program);

// Copies the running executable `self` to the installed copy (unless it is that copy), writes its icon
// and the desktop entries for it. Each step may fail on its own; a start never stops for one. The
// package's program installs nothing: the package did.
void InstallSelf(const Folders& folders, const std::string& self = RunningExecutable());

// The autostart entry for the installed copy (the running executable `self` where there is none, the
// package's command when `self` is the package's); false when it could not be written.
bool WriteAutostartEntry(const Folders& folders, const std::string& self = RunningExecutable());

// A desktop entry's Exec value for one program path, quoted and escaped as the entry format asks.
std::string DesktopExec(const std::string& path);

}  // namespace sljy::gtk
