// Writes a shell shortcut (.lnk) described by a plain record.
#pragma once

#include <cstdint>
#include <string>

namespace sljy::win::app {

struct TShortcutCfg {
  std::wstring Name;    // file name without ".lnk"
  std::wstring Folder;  // receiving folder when SpecialFolder < 0
  std::wstring Target;
  std::wstring Arguments;
  std::wstring IconFile;
  std::int32_t IconIndex = 0;
  std::wstring WorkDir;
  std::wstring Description;
  std::uint16_t HotKey = 0;  // virtual key in the low byte, modifiers in the high byte
  std::int32_t ShowCmd = 0;  // SW_ value
};

// SpecialFolder >= 0 is a CSIDL_ value naming the receiving folder; negative means cfg.Folder.
// True when the shortcut file was saved. Silent on every failure.
bool CreateShortcut(TShortcutCfg cfg, std::int32_t SpecialFolder);

// True when the shortcut that CreateShortcut would write is there already and says what it would
// say: the same target, arguments, icon, working folder, description, hot key and show state.
bool ShortcutIsCurrent(const TShortcutCfg& cfg, std::int32_t SpecialFolder);

}  // namespace sljy::win::app
