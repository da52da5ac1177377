#include "Install.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "Shortcut.h"
#include "platform/CodePage.h"
#include "platform/Handles.h"
#include "platform/PathText.h"
#include "platform/Shell.h"

namespace app {
namespace {

constexpr wchar_t kBrandFolderSuffix[] = L"\\brindle";
constexpr wchar_t kGameFolderSuffix[] = L"\\brindle\\SLJYGame";
constexpr wchar_t kExecutableSuffix[] = L"\\SLJYGame\\sljy.exe";
constexpr wchar_t kShortcutName[] = L"ORVELIA霜林紀元";

void WriteDesktopShortcut(const std::wstring& installedCopy) {
  TShortcutCfg cfg;
  cfg.Name = platform::WideToAnsi(kShortcutName);
  cfg.Target = installedCopy;
  cfg.Arguments = L"/n";
  cfg.IconIndex = 0;
  cfg.WorkDir = platform::ExtractFilePath(installedCopy);
  cfg.ShowCmd = SW_SHOWNORMAL;
  CreateShortcut(cfg, CSIDL_DESKTOP);
}

// The copy is written under a name of its own beside the installed one and replaces it in one step,
// so that the shortcut never starts a half-written file, whenever the copy is cut short.
void ReplaceInstalledCopy(const std::wstring& source, const std::wstring& installedCopy) {
  // This process is the installed copy itself: nothing to do.
  if (source.empty() || platform::SameFile(source, installedCopy)) return;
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

void InstallCopyAndShortcut() {
  // Without a readable profile, or with one so deep that the copy's path would not fit MAX_PATH,
  // there is nowhere sound to install: skip the copy and the shortcut, start as usual.
  const std::optional<std::wstring> profile = platform::SpecialFolderPath(CSIDL_PROFILE);
  if (!profile) return;
  const std::wstring brandFolder = *profile + kBrandFolderSuffix;
  const std::wstring installFolder = *profile + kGameFolderSuffix;
  const std::wstring installedCopy = brandFolder + kExecutableSuffix;
  if (installedCopy.size() >= MAX_PATH) return;

  // A link or junction in place of either folder could lead the copy, and the shortcut, anywhere.
  if (platform::IsLinkOrJunction(brandFolder)) return;
  if (!platform::FolderExists(installFolder)) {
    ::CreateDirectoryW(brandFolder.c_str(), nullptr);  // fails harmlessly when it exists
    if (!::CreateDirectoryW(installFolder.c_str(), nullptr)) return;
  }
  if (platform::IsLinkOrJunction(brandFolder) || platform::IsLinkOrJunction(installFolder)) return;
  ReplaceInstalledCopy(platform::ModuleFileName(), installedCopy);
  WriteDesktopShortcut(installedCopy);
}

}  // namespace app
