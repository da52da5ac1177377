#include "Uninstall.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "FileRemoval.h"
#include "FinishingCopy.h"
#include "Install.h"
#include "RunningLaunchers.h"
#include "UninstallEntry.h"
#include "windows/browser/FeatureControl.h"
#include "windows/common/UserActions.h"
#include "core/PathText.h"
#include "core/ProductNames.h"
#include "core/Removal.h"
#include "core/Texts.h"
#include "windows/game/AutoRun.h"
#include "windows/platform/CodePage.h"
#include "windows/platform/OrdinalText.h"
#include "windows/platform/Shell.h"
#include "windows/ui/Application.h"

namespace sljy::win::app {
namespace {

namespace names = core::names;

// How long the installed copy's process has to end after it started the copy that finishes the
// removal.
constexpr std::chrono::milliseconds kFirstProcessEndTimeout{30000};

std::wstring HkcuPath(std::wstring_view key) { return L"HKEY_CURRENT_USER\\" + std::wstring(key); }

// The same path in another spelling, or the same file.
bool SameFile(const std::wstring& a, const std::wstring& b) {
  if (a.empty() || b.empty()) return false;
  auto fullPath = [](const std::wstring& path) {
    std::wstring full(32768, L'\0');
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    return full;
  };
  return platform::EqualNoCase(fullPath(a), fullPath(b)) || platform::SameFile(a, b);
}

void RemoveShortcuts(Leftovers& out) {
  const std::optional<std::wstring> desktop = platform::SpecialFolderPath(CSIDL_DESKTOP);
  const std::optional<std::wstring> desktopFinal = desktop ? FolderFinalPath(*desktop) : std::nullopt;
  if (!desktopFinal) return;
  RemoveItem(core::JoinPath(*desktop, names::kShortcutFile), *desktopFinal, out);
  // Where the shortcut was once saved under its name in the ANSI code page.
  const std::wstring ansiName = platform::AnsiToWide(platform::WideToAnsi(names::kProductNameW));
  if (!ansiName.empty() && ansiName != names::kProductNameW && ansiName.find(L'?') == std::wstring::npos)
    RemoveItem(core::JoinPath(*desktop, ansiName + L".lnk"), *desktopFinal, out);
}

// Only where it starts one of our copies: another program's value of that name is not ours to take.
void RemoveAutoRun(const std::vector<std::wstring>& ourCopies, Leftovers& out) {
  const std::optional<std::wstring> program = game::AutoRunProgram();
  if (!program) return;
  const bool ours = std::any_of(ourCopies.begin(), ourCopies.end(),
                                [&](const std::wstring& copy) { return SameFile(*program, copy); });
  if (ours && !game::RemoveAutoRun())
    out.stay.push_back(HkcuPath(std::wstring(names::kRunKey) + L"\\" + names::kAutoRunValue));
}

// Under every file name the launcher ran as: the installed copy's, this one's and those the entry
// recorded.
void RemoveFeatureValues(const std::optional<InstallLocation>& where, const std::wstring& ranFrom,
                         Leftovers& out) {
  std::vector<std::wstring> executableNames;
  if (where) AddName(executableNames, core::ExtractFileName(where->installedCopy));
  AddName(executableNames, core::ExtractFileName(ranFrom));
  for (const std::wstring& name : RecordedNames()) AddName(executableNames, name);
  for (std::wstring& path : browser::RemoveFeatureValues(executableNames))
    out.stay.push_back(std::move(path));
}

// The install folder, and the entry with it; while the copy is there, the entry stays too, so the
// removal can be run again from the list of installed programs.
void RemoveInstallation(const std::optional<InstallLocation>& where, Leftovers& out) {
  bool copyStays = false;
  if (where) {
    const Removal installFolder = RemoveInstallFolders(*where, out);
    copyStays = out.Stays(where->installedCopy) || installFolder == Removal::Stays;
  }
  if (copyStays) {
    out.stay.push_back(HkcuPath(names::kUninstallKey) + core::Wide(core::texts::kUninstallEntryKept));
  } else if (!RemoveUninstallEntry()) {
    out.stay.push_back(HkcuPath(names::kUninstallKey));
  }
}

// 0 when nothing stays, 2 otherwise.
int Report(const Leftovers& out) {
  if (out.stay.empty() && out.atRestart.empty()) {
    ui::Application->ShowMessage(core::Wide(core::texts::kUninstalled));
    return 0;
  }
  std::wstring report;
  auto list = [&report](const wchar_t* heading, const std::vector<std::wstring>& items) {
    if (items.empty()) return;
    if (!report.empty()) report += L"\r\n\r\n";
    report += heading;
    for (const std::wstring& item : items) report += L"\r\n" + item;
  };
  list(core::Wide(core::texts::kNotRemoved), out.stay);
  list(core::Wide(core::texts::kRemovedAtRestart), out.atRestart);
  ui::Application->ShowMessage(report);
  return out.stay.empty() ? 0 : 2;
}

// `ranFrom`: the copy the removal was started from, whose browser settings and start with Windows
// go too.
int RemoveAndReport(const std::optional<InstallLocation>& where, const std::wstring& ranFrom) {
  Leftovers out;
  RemoveShortcuts(out);
  std::vector<std::wstring> ourCopies{ranFrom};
  if (where) ourCopies.push_back(where->installedCopy);
  RemoveAutoRun(ourCopies, out);
  RemoveFeatureValues(where, ranFrom, out);
  RemoveInstallation(where, out);
  return Report(out);
}

}  // namespace

int RunUninstall(const UninstallRequest& request) {
  const std::optional<InstallLocation> where = FindInstallLocation();
  if (WaitForFirstProcess(request.waitFor, kFirstProcessEndTimeout)) {
    ui::Application->Title = names::kExecutableStemW;
    const int result = RemoveAndReport(where, where ? where->installedCopy : std::wstring());
    ScheduleOwnRemoval();
    return result;
  }

  if (!common::Confirmed(core::Wide(core::texts::kConfirmUninstall))) return 1;
  if (!EndRunningLaunchers(core::kLauncherEndWait)) {
    ui::Application->ShowMessage(core::Wide(core::texts::kStillRunning));
    return 2;
  }
  const std::wstring self = platform::ModuleFileName();
  // The installed copy's own file can only go once it has ended.
  if (where && SameFile(self, where->installedCopy) && StartFinishingCopy()) return 0;
  return RemoveAndReport(where, self);
}

}  // namespace sljy::win::app
