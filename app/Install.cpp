#include "Install.h"

#include <windows.h>
#include <shlobj.h>

#include "Shortcut.h"
#include "core/PathText.h"
#include "platform/Shell.h"

namespace app {
namespace {

constexpr wchar_t kBrandFolderSuffix[] = L"\\brindle";
constexpr wchar_t kGameFolderSuffix[] = L"\\brindle\\SLJYGame";
constexpr wchar_t kExecutableSuffix[] = L"\\SLJYGame\\sljy.exe";
constexpr wchar_t kShortcutName[] = L"ORVELIA霜林紀元";

void WriteDesktopShortcut(const std::wstring& installedCopy) {
  TShortcutCfg cfg;
  cfg.Name = kShortcutName;
  cfg.Target = installedCopy;
  cfg.Arguments = L"/n";
  cfg.IconIndex = 0;
  cfg.WorkDir = platform::ExtractFilePath(installedCopy);
  cfg.ShowCmd = SW_SHOWNORMAL;
  CreateShortcut(cfg, CSIDL_DESKTOP);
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

  if (!platform::FolderExists(installFolder)) {
    ::CreateDirectoryW(brandFolder.c_str(), nullptr);  // fails harmlessly when it exists
    if (!::CreateDirectoryW(installFolder.c_str(), nullptr)) return;
  }
  // Fails, silently, when this process is the installed copy itself.
  ::CopyFileW(platform::ModuleFileName().c_str(), installedCopy.c_str(), FALSE);
  WriteDesktopShortcut(installedCopy);
}

}  // namespace app
