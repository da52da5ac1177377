#include "AutoRun.h"

#include "ui/Exception.h"
#include "ui/Registry.h"

namespace game {

AutoRunResult WriteAutoRun(const std::wstring& program) {
  ui::TRegistry registry(KEY_ALL_ACCESS);
  registry.RootKey = HKEY_CURRENT_USER;
  if (!registry.OpenKey(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false))
    return AutoRunResult::NoRunKey;
  // The whole path, however long: a cut one would start nothing. In quotes, or Windows tries
  // "C:\My.exe" first for a file under "C:\My Games\".
  try {
    registry.WriteString(L"SLJYAutoRun", L"\"" + program + L"\"");
  } catch (const ui::ERegistryException&) {
    return AutoRunResult::Refused;
  }
  return AutoRunResult::Written;
}

}  // namespace game
