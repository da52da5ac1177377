// Removal of the program's files and folders without following links: a link in place of a folder
// goes as a link at most, and what lies behind it stays. What cannot go is noted for the report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Install.h"

namespace sljy::win::app {

enum class Removal { Gone, AtRestart, Stays };

// What a removal left: named in the report to the player.
struct Leftovers {
  Leftovers();

  // Windows deletes what is queued for its next start as SYSTEM, following whatever links the path
  // holds by then. Everything this removes lies under the user's profile, which the user's own
  // unelevated programs can write: from an elevated process a queued deletion there could be turned
  // on any file by a swap to a junction before the restart, so what stays is reported instead.
  bool mayQueueAtRestart;
  std::vector<std::wstring> stay;
  std::vector<std::wstring> atRestart;

  void Note(const std::wstring& what, Removal removal);
  bool Stays(const std::wstring& what) const;
};

// A file or folder that lies directly in the folder the system resolves to `parentFinal`, with
// everything in it. A link goes as a link, never walked: what it points at is not ours. Anything
// found elsewhere than its path said, because a link on the way was put in place of a folder, is
// left and reported.
Removal RemoveItem(const std::wstring& path, const std::wstring& parentFinal, Leftovers& out);

// Where the system finds the folder, every link on the way resolved; nothing where it cannot be opened.
std::optional<std::wstring> FolderFinalPath(const std::wstring& path);

// The install folder with everything in it, then the brand folder when it is a real folder that is
// left empty. Neither is walked through a link: a player who moved the brand folder elsewhere with
// a junction keeps it, and everything under it, and is told so.
Removal RemoveInstallFolders(const InstallLocation& where, Leftovers& out);

}  // namespace sljy::win::app
