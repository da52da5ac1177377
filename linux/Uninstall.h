// `sljy --uninstall`: the desktop entries, the autostart entry, the installed copy, WebKit's cache and,
// when the player says so, WebKit's data (the login) go; a running launcher is asked to end first.
//
// Nothing below the XDG base folders is reached through a link. Each base ($XDG_DATA_HOME,
// $XDG_CACHE_HOME, $XDG_CONFIG_HOME) and the shared folders the entries live in (applications,
// autostart, the desktop folder) are the user's choice and are opened as they stand, links followed:
// ~/.local/share on another disk is common. From there every level of the program's own folders
// (brindle/SLJYGame and all below) is opened relative to its parent's descriptor without following a
// link, and removed relative to it. A link found in place of a folder or file of the program's is
// removed as a link and never entered, and what it points at is reported as left untouched.
#pragma once

#include <string>
#include <vector>

#include "linux/Desktop.h"
#include "linux/Folders.h"

namespace sljy::gtk {

struct RemovedLink {
  std::string path;    // the link, removed
  std::string target;  // what it pointed at, untouched
};

// What the removal did, path by path. A folder removed with everything in it is one entry.
struct UninstallReport {
  std::vector<std::string> removed;
  std::vector<RemovedLink> links;
  std::vector<std::string> left;  // what could not be removed, not what the player chose to keep
  bool browserDataKept = false;   // the data folder stays by the player's answer (or, without a display,
                                  // because there was nobody to ask)
  bool NothingInstalled() const {
    return removed.empty() && links.empty() && left.empty() && !browserDataKept;
  }
};

// Removes what the program put on the desktop and in its folders. `removeData` answers whether the
// WebKit data (the login) goes too; unset, the player is asked. Not asked when the data folder is gone
// by then, or when it is a link (the link goes, and the data behind it is reported as left).
UninstallReport Uninstall(const Folders& folders, bool (*removeData)() = nullptr);

// The text of the closing message: what was removed, what was left and why, at most a screenful.
std::string UninstallMessage(const UninstallReport& report);

// The player's own data in this account, for the package's program, whose files the package manager
// removes: WebKit's data (the login) and cache, the tray's picture, the autostart entry. A copy the
// player installed in the home folder before stays with its entries (its own removal takes it).
UninstallReport RemovePlayerData(const Folders& folders);

// The text of the closing message after the player's data went.
std::string PlayerDataMessage(const UninstallReport& report);

// The whole command: asks (with a display), ends a running launcher, removes, and tells the player
// (a message box, or standard output without a display, where the login is always kept). Run as the
// package's program (`self`), it says the package manager removes the program and offers to remove
// only the player's data. The process's exit status: 0 when everything that was there went.
int RunUninstall(const Folders& folders, bool display, const std::string& self = RunningExecutable());

}  // namespace sljy::gtk
