#include "FileRemoval.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "core/PathText.h"
#include "core/ProductNames.h"
#include "windows/platform/Handles.h"
#include "windows/platform/OrdinalText.h"
#include "windows/platform/Process.h"

namespace sljy::win::app {

using platform::EqualNoCase;

Leftovers::Leftovers() : mayQueueAtRestart(!platform::RunsElevated()) {}

void Leftovers::Note(const std::wstring& what, Removal removal) {
  if (removal == Removal::Stays) stay.push_back(what);
  if (removal == Removal::AtRestart) atRestart.push_back(what);
}

bool Leftovers::Stays(const std::wstring& what) const {
  return std::find(stay.begin(), stay.end(), what) != stay.end();
}

namespace {

bool NotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

bool Absent(DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES && NotFound(::GetLastError()); }

// A file held open cannot go now; Windows removes it at its next start where the user may ask for
// that (administrators only), and where that is safe.
Removal ScheduleAtRestart(const std::wstring& path, const Leftovers& out) {
  return out.mayQueueAtRestart && ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)
             ? Removal::AtRestart
             : Removal::Stays;
}

// A file or folder opened as itself: a link is opened as the link, never as what it points at.
platform::UniqueFileHandle OpenAsItself(const std::wstring& path) {
  return platform::UniqueFileHandle(
      ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Where the system finds the open file, every link on the way resolved.
std::optional<std::wstring> FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// Deleted when the handle closes; so it is that very file or link that goes, wherever its path
// leads by then.
bool DeleteOpened(HANDLE file, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
      basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    }
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// The names in a folder. Listed before the folder is opened for removal: Wine lists no folder that
// is open for deletion.
std::vector<std::wstring> FolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(core::JoinPath(folder, L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  const std::unique_ptr<void, decltype(&::FindClose)> closer(search, &::FindClose);
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (::FindNextFileW(search, &found));
  return names;
}

// The folder the system resolves the path to, when it is a real folder and no link itself.
struct RealFolder {
  platform::UniqueFileHandle handle;
  std::wstring finalPath;
};

std::optional<RealFolder> OpenRealFolder(const std::wstring& path, const std::wstring& parentFinal) {
  RealFolder folder{OpenAsItself(path), {}};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!folder.handle || !::GetFileInformationByHandle(folder.handle.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return std::nullopt;
  const std::optional<std::wstring> final = FinalPath(folder.handle.get());
  if (!final || !EqualNoCase(*final, core::JoinPath(parentFinal, core::ExtractFileName(path))))
    return std::nullopt;
  folder.finalPath = *final;
  return folder;
}

}  // namespace

Removal RemoveItem(const std::wstring& path, const std::wstring& parentFinal, Leftovers& out) {
  const std::vector<std::wstring> names = FolderNames(path);
  const platform::UniqueFileHandle item = OpenAsItself(path);
  if (!item) {
    if (NotFound(::GetLastError())) return Removal::Gone;
    const Removal removal = ScheduleAtRestart(path, out);  // held open without delete sharing
    out.Note(path, removal);
    return removal;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const std::optional<std::wstring> final = FinalPath(item.get());
  if (!::GetFileInformationByHandle(item.get(), &info) || !final ||
      !EqualNoCase(*final, core::JoinPath(parentFinal, core::ExtractFileName(path)))) {
    out.Note(path, Removal::Stays);
    return Removal::Stays;
  }
  bool childStays = false;
  const bool realFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  // Where the names were listed from matters not: each goes only where it lies in this folder.
  if (realFolder)
    for (const std::wstring& name : names)
      childStays = RemoveItem(core::JoinPath(path, name), *final, out) == Removal::Stays || childStays;
  if (DeleteOpened(item.get(), info.dwFileAttributes)) return Removal::Gone;
  // A folder is scheduled after its files, so at restart it is empty when its turn comes.
  const Removal removal = childStays ? Removal::Stays : ScheduleAtRestart(path, out);
  out.Note(path, removal);
  return removal;
}

std::optional<std::wstring> FolderFinalPath(const std::wstring& path) {
  const platform::UniqueFileHandle folder(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return folder ? FinalPath(folder.get()) : std::nullopt;
}

Removal RemoveInstallFolders(const InstallLocation& where, Leftovers& out) {
  const DWORD brandAttributes = ::GetFileAttributesW(where.brandFolder.c_str());
  if (Absent(brandAttributes)) return Removal::Gone;
  const std::optional<std::wstring> profile = FolderFinalPath(core::ExtractFilePath(where.brandFolder));
  std::optional<RealFolder> brand = profile ? OpenRealFolder(where.brandFolder, *profile) : std::nullopt;
  if (!brand) {
    if (Absent(::GetFileAttributesW(where.installFolder.c_str()))) return Removal::Gone;
    out.Note(where.installFolder, Removal::Stays);
    return Removal::Stays;
  }
  const Removal installFolder = RemoveItem(where.installFolder, brand->finalPath, out);
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(brand->handle.get(), &info) &&
      DeleteOpened(brand->handle.get(), info.dwFileAttributes))
    return installFolder;
  brand.reset();
  // Nothing left in it but the install folder, which goes at restart: the brand folder goes after it.
  const std::vector<std::wstring> names = FolderNames(where.brandFolder);
  if (installFolder == Removal::AtRestart && names.size() == 1 &&
      EqualNoCase(names[0], core::names::kGameFolderW))
    ScheduleAtRestart(where.brandFolder, out);
  return installFolder;
}

}  // namespace sljy::win::app
