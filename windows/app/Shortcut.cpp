#include "Shortcut.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>

#include "windows/platform/ComPtr.h"
#include "core/PathText.h"
#include "windows/platform/Shell.h"

namespace sljy::win::app {
namespace {

// The file to save, or nothing when the receiving folder does not exist. Wide all the way: the
// name must not depend on the system's code page for programs that are not Unicode.
std::optional<std::wstring> ShortcutFile(const TShortcutCfg& cfg, std::int32_t specialFolder) {
  const std::wstring folder =
      specialFolder >= 0 ? platform::SpecialFolderPath(specialFolder).value_or(L"") : cfg.Folder;
  if (folder.empty() || !platform::FolderExists(folder)) return std::nullopt;
  return core::JoinPath(folder, cfg.Name + L".lnk");
}

// A new shell link object, empty when COM cannot make one.
platform::ComPtr<IShellLinkW> NewShellLink() {
  platform::ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())))
    return {};
  return link;
}

bool SameText(const std::wstring& a, const wchar_t* b, bool ignoreCase) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, ignoreCase) == CSTR_EQUAL;
}

}  // namespace

bool ShortcutIsCurrent(const TShortcutCfg& cfg, std::int32_t SpecialFolder) {
  const std::optional<std::wstring> file = ShortcutFile(cfg, SpecialFolder);
  if (!file || file->size() >= MAX_PATH || !platform::FileExists(*file)) return false;
  platform::ComInitGuard com;
  if (!com.ok()) return false;
  const platform::ComPtr<IShellLinkW> link = NewShellLink();
  if (!link) return false;
  const auto persist = link.query<IPersistFile>();
  if (!persist || FAILED(persist->Load(file->c_str(), STGM_READ))) return false;
  // Each field as a save from a new link object would leave it: the record's value where it sets
  // one, the link object's default where it does not.
  wchar_t text[1024] = {};  // the longest arguments or description a link holds
  if (FAILED(link->GetPath(text, MAX_PATH, nullptr, 0)) || !SameText(cfg.Target, text, true)) return false;
  text[0] = L'\0';
  if (FAILED(link->GetArguments(text, 1024)) || !SameText(cfg.Arguments, text, false)) return false;
  text[0] = L'\0';
  int iconIndex = 0;
  const bool withIcon = !cfg.IconFile.empty() && platform::FileExists(cfg.IconFile);
  if (FAILED(link->GetIconLocation(text, MAX_PATH, &iconIndex)) ||
      !SameText(withIcon ? cfg.IconFile : std::wstring(), text, true) ||
      iconIndex != (withIcon ? cfg.IconIndex : 0))
    return false;
  text[0] = L'\0';
  if (FAILED(link->GetWorkingDirectory(text, MAX_PATH)) || !SameText(cfg.WorkDir, text, true)) return false;
  text[0] = L'\0';
  if (FAILED(link->GetDescription(text, 1024)) || !SameText(cfg.Description, text, false)) return false;
  WORD hotKey = 0;
  int showCmd = 0;
  return SUCCEEDED(link->GetHotkey(&hotKey)) && hotKey == cfg.HotKey &&
         SUCCEEDED(link->GetShowCmd(&showCmd)) && showCmd == (cfg.ShowCmd != 0 ? cfg.ShowCmd : SW_SHOWNORMAL);
}

bool CreateShortcut(TShortcutCfg cfg, std::int32_t SpecialFolder) {
  const std::optional<std::wstring> found = ShortcutFile(cfg, SpecialFolder);
  if (!found) return false;

  // The save path must fit MAX_PATH wide characters with its terminator; a longer one is refused
  // rather than cut.
  const std::wstring& file = *found;
  if (file.size() >= MAX_PATH) return false;

  platform::ComInitGuard com;
  if (!com.ok()) return false;

  const platform::ComPtr<IShellLinkW> link = NewShellLink();
  if (!link) return false;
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

}  // namespace sljy::win::app
