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

std::optional<InstallLocation> FindInstallLocation() {
  const std::optional<std::wstring> profile = platform::SpecialFolderPath(CSIDL_PROFILE);
  if (!profile) return std::nullopt;
  InstallLocation where{*profile + kBrandFolderSuffix, *profile + kGameFolderSuffix, {}};
  where.installedCopy = where.brandFolder + kExecutableSuffix;
  if (where.installedCopy.size() >= MAX_PATH) return std::nullopt;
  return where;
}

std::optional<InstallLocation> InstallCopyAndShortcut() {
  const std::optional<InstallLocation> where = FindInstallLocation();
  if (!where) return std::nullopt;
  const std::wstring& brandFolder = where->brandFolder;
  const std::wstring& installFolder = where->installFolder;
  const std::wstring& installedCopy = where->installedCopy;

  if (!platform::FolderExists(installFolder)) {
    ::CreateDirectoryW(brandFolder.c_str(), nullptr);  // fails harmlessly when it exists
    if (!::CreateDirectoryW(installFolder.c_str(), nullptr)) return std::nullopt;
  }
  // Fails, silently, when this process is the installed copy itself.
  ::CopyFileW(platform::ModuleFileName().c_str(), installedCopy.c_str(), FALSE);
  WriteDesktopShortcut(installedCopy);
  return where;
}

}  // namespace app
