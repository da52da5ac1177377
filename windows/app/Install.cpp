#include "Install.h"

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "Shortcut.h"
#include "core/PathText.h"
#include "core/ProductNames.h"
#include "windows/platform/ComPtr.h"
#include "windows/platform/Handles.h"
#include "windows/platform/Shell.h"
#include "windows/platform/StartupTrace.h"

namespace sljy::win::app {
namespace {

// Rewritten unless it already says all it would say: saving costs more than reading it back. A copy
// just replaced has its shortcut written anew, so that the link's record of the file is the new one's.
void WriteDesktopShortcut(const std::wstring& installedCopy, bool copyReplaced) {
  TShortcutCfg cfg;
  cfg.Name = core::names::kProductNameW;
  cfg.Target = installedCopy;
  cfg.Arguments = L"/n";
  cfg.IconIndex = 0;
  cfg.WorkDir = core::ExtractFilePath(installedCopy);
  cfg.ShowCmd = SW_SHOWNORMAL;
  if (copyReplaced || !ShortcutIsCurrent(cfg, CSIDL_DESKTOP)) CreateShortcut(cfg, CSIDL_DESKTOP);
}

// What the installed copy is to this file, from what the file system tells of both without reading
// them.
enum class CopyState { Itself, Different, LooksCurrent, Unknown };

CopyState CompareWithoutReading(const std::wstring& source, const std::wstring& installedCopy) {
  if (source.empty() || platform::SameFile(source, installedCopy)) return CopyState::Itself;
  WIN32_FILE_ATTRIBUTE_DATA ours{};
  WIN32_FILE_ATTRIBUTE_DATA theirs{};
  if (!::GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &ours) ||
      !::GetFileAttributesExW(installedCopy.c_str(), GetFileExInfoStandard, &theirs))
    return CopyState::Different;
  if ((theirs.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      ours.nFileSizeHigh != theirs.nFileSizeHigh || ours.nFileSizeLow != theirs.nFileSizeLow)
    return CopyState::Different;
  // CopyFileW keeps the last-write time: a copy this program made of this file has both.
  if (::CompareFileTime(&ours.ftLastWriteTime, &theirs.ftLastWriteTime) == 0) return CopyState::LooksCurrent;
  return CopyState::Unknown;
}

// The copy is written under a name of its own beside the installed one and replaces it in one step,
// so that the shortcut never starts a half-written file, whenever the copy is cut short.
void WriteInstalledCopy(const std::wstring& source, const std::wstring& installedCopy) {
  const std::wstring partial = installedCopy + L"." + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
  if (partial.size() >= MAX_PATH) return;
  bool written = ::CopyFileW(source.c_str(), partial.c_str(), FALSE) != FALSE;
  if (written) {
    // On the disk before the name moves, or a power cut could leave the new name on empty data.
    const platform::UniqueFileHandle file(::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr,
                                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    written = file && ::FlushFileBuffers(file.get());
  }
  if (!written || !::MoveFileExW(partial.c_str(), installedCopy.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ::DeleteFileW(partial.c_str());
}

}  // namespace

std::optional<InstallLocation> FindInstallLocation() {
  const std::optional<std::wstring> profile = platform::SpecialFolderPath(CSIDL_PROFILE);
  if (!profile) return std::nullopt;
  InstallLocation where;
  where.brandFolder = core::JoinPath(*profile, core::names::kBrandFolderW);
  where.installFolder = core::JoinPath(where.brandFolder, core::names::kGameFolderW);
  where.installedCopy = core::JoinPath(where.installFolder, core::names::kExecutableFile);
  if (where.installedCopy.size() >= MAX_PATH) return std::nullopt;
  return where;
}

std::optional<InstallLocation> InstallCopyAndShortcut() {
  std::optional<InstallLocation> where = FindInstallLocation();
  if (!where) return std::nullopt;
  const std::wstring& brandFolder = where->brandFolder;
  const std::wstring& installFolder = where->installFolder;
  const std::wstring& installedCopy = where->installedCopy;

  // A link or junction in place of either folder could lead the copy, and the shortcut, anywhere.
  if (platform::IsLinkOrJunction(brandFolder)) return std::nullopt;
  if (!platform::FolderExists(installFolder)) {
    ::CreateDirectoryW(brandFolder.c_str(), nullptr);  // fails harmlessly when it exists
    if (!::CreateDirectoryW(installFolder.c_str(), nullptr)) return std::nullopt;
  }
  if (platform::IsLinkOrJunction(brandFolder) || platform::IsLinkOrJunction(installFolder))
    return std::nullopt;
  const std::wstring source = platform::ModuleFileName();
  bool copyReplaced = false;
  switch (CompareWithoutReading(source, installedCopy)) {
    case CopyState::Itself:
      break;
    case CopyState::LooksCurrent:
      // Most starts: the bytes are read and compared later, off the window thread.
      where->copyToVerify = source;
      break;
    case CopyState::Unknown:
      // Already in place from elsewhere, with the same size: reading it costs far less than writing
      // and flushing it again.
      if (platform::SameContent(source, installedCopy)) break;
      [[fallthrough]];
    case CopyState::Different:
      WriteInstalledCopy(source, installedCopy);
      copyReplaced = true;
      break;
  }
  platform::StartupMark("self-install copy");
  WriteDesktopShortcut(installedCopy, copyReplaced);
  platform::StartupMark("desktop shortcut");
  return where;
}

void VerifyInstalledCopy(const InstallLocation& where) noexcept {
  if (where.copyToVerify.empty()) return;
  try {
    if (platform::SameContent(where.copyToVerify, where.installedCopy)) return;
    // Same size and time, other bytes: replaced as any other copy, and the shortcut with it.
    WriteInstalledCopy(where.copyToVerify, where.installedCopy);
    const platform::ComInitGuard com;
    WriteDesktopShortcut(where.installedCopy, true);
  } catch (...) {
    // Like every install step: silent; the next start tries again.
  }
}

}  // namespace sljy::win::app
