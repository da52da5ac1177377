// File-system and shell queries used at start-up, with the failures made explicit.
#pragma once

#include <optional>
#include <string>

namespace sljy::win::platform {

// Path of a shell special folder (a CSIDL_ value), or nothing when the shell cannot name it
// or it does not fit in MAX_PATH.
std::optional<std::wstring> SpecialFolderPath(int csidl);

// Attribute tests; a link counts as what it points to.
bool FolderExists(const std::wstring& path);
bool FileExists(const std::wstring& path);

// Whether the path is a reparse point itself (a symbolic link, a junction or a mount point), not
// what it points to.
bool IsLinkOrJunction(const std::wstring& path);

// Whether the two paths name one and the same existing file, however they are spelt.
bool SameFile(const std::wstring& a, const std::wstring& b);

// True when both files hold the same bytes. The second must be a plain file: a link in its place,
// whatever it points at, counts as different.
bool SameContent(const std::wstring& a, const std::wstring& b);

// Full path of the running executable, however long; empty if the system cannot tell.
std::wstring ModuleFileName();

}  // namespace sljy::win::platform
