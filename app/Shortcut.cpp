#include "Shortcut.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>

#include "platform/CodePage.h"
#include "platform/ComPtr.h"
#include "core/PathText.h"
#include "platform/Shell.h"

namespace app {
namespace {

// The file to save as narrow text, or nothing when the receiving folder does not exist.
std::optional<std::string> ShortcutFileAnsi(const TShortcutCfg& cfg, std::int32_t specialFolder) {
  if (specialFolder >= 0) {
    const std::string folder = platform::WideToAnsi(platform::SpecialFolderPath(specialFolder).value_or(L""));
    // Checked after the round trip: a folder whose name the code page cannot hold is not found.
    if (!platform::FolderExists(platform::AnsiToWide(folder))) return std::nullopt;
    return folder + "\\" + cfg.Name + ".lnk";
  }
  const std::wstring folder = platform::AnsiToWide(cfg.Folder);
  if (!platform::FolderExists(folder)) return std::nullopt;
  // Formed in wide text so that a trail byte 0x5C of a double-byte letter is not taken for "\".
  return platform::WideToAnsi(platform::JoinPath(folder, platform::AnsiToWide(cfg.Name) + L".lnk"));
}

}  // namespace

bool CreateShortcut(TShortcutCfg cfg, std::int32_t SpecialFolder) {
  const std::optional<std::string> fileAnsi = ShortcutFileAnsi(cfg, SpecialFolder);
  if (!fileAnsi) return false;

  // The save path must fit MAX_PATH wide characters with its terminator; a longer one is refused
  // rather than cut.
  const std::wstring file = platform::AnsiToWide(*fileAnsi);
  if (file.empty() || file.size() >= MAX_PATH) return false;

  platform::ComInitGuard com;
  if (!com.ok()) return false;

  platform::ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())))
    return false;
  const auto persist = link.query<IPersistFile>();
  if (!persist) return false;

  if (!cfg.Target.empty() && FAILED(link->SetPath(cfg.Target.c_str()))) return false;
  if (!cfg.Arguments.empty() && FAILED(link->SetArguments(cfg.Arguments.c_str()))) return false;
  if (!cfg.IconFile.empty() && platform::FileExists(cfg.IconFile))
    link->SetIconLocation(cfg.IconFile.c_str(), cfg.IconIndex);
  if (!cfg.WorkDir.empty()) link->SetWorkingDirectory(cfg.WorkDir.c_str());
  if (!cfg.Description.empty()) link->SetDescription(cfg.Description.c_str());
  if (cfg.HotKey != 0) link->SetHotkey(cfg.HotKey);
  if (cfg.ShowCmd != 0) link->SetShowCmd(cfg.ShowCmd);
  return SUCCEEDED(persist->Save(file.c_str(), TRUE));
}

}  // namespace app
