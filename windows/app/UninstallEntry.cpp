#include "UninstallEntry.h"

#include <windows.h>

#include <algorithm>

#include "windows/browser/FeatureControl.h"
#include "core/LoginKey.h"
#include "core/PathText.h"
#include "core/ProductNames.h"
#include "windows/platform/OrdinalText.h"
#include "windows/platform/Process.h"
#include "windows/platform/Registry.h"
#include "windows/platform/Shell.h"
#include "windows/platform/VersionInfo.h"

namespace sljy::win::app {
namespace {

namespace reg = platform::reg;
using core::names::kFeatureControlNamesValue;
using core::names::kUninstallKey;

constexpr size_t kMaxNames = 64;

// A login key in a file name is a credential. Such a name is never kept in the entry: the launcher
// takes its values away itself when that run ends. Any name with a "-" counts, as it does there.
bool CarriesLoginKey(const std::wstring& name) { return core::LoginKeyFromFileName(name).has_value(); }

// Only plain executable file names are taken from the list: it is outside input.
bool PlausibleFileName(std::wstring_view name) {
  return name.size() > 4 && name.size() < MAX_PATH &&
         name.find_first_of(L"\\/:") == std::wstring_view::npos && platform::EndsWithNoCase(name, L".exe");
}

std::vector<std::wstring> ReadNames(HKEY entry) {
  std::vector<std::wstring> names;
  for (const std::wstring& name : reg::TryGetMultiString(entry, kFeatureControlNamesValue).value_or(names))
    if (PlausibleFileName(name)) names.push_back(name);
  return names;
}

// Names of the form this program runs under when it is given a key: "sljy-KEY.exe", as the portal
// hands it out (a browser may add " (1)" and the like). Other programs' values under FeatureControl
// look much the same and are never touched.
bool KeyedNameOfOurs(const std::wstring& name) {
  return PlausibleFileName(name) &&
         platform::StartsWithNoCase(name, std::wstring(core::names::kExecutableStemW) + L"-") &&
         CarriesLoginKey(name);
}

// The browser values under keyed names whose copy does not run now: a run that ended takes its own
// away, so these are what a run that never reached its end left. Those of a copy that runs go when
// it ends.
void RemoveValuesOfEndedKeyedCopies(std::vector<std::wstring> names) {
  std::erase_if(
      names, [](const std::wstring& name) { return !CarriesLoginKey(name) || platform::ProgramRuns(name); });
  if (!names.empty()) browser::RemoveFeatureValues(names);
}

void SetOrDelete(HKEY key, const wchar_t* name, const std::wstring& value) {
  if (value.empty()) {
    reg::DeleteValue(key, name);
  } else {
    reg::SetString(key, name, value);
  }
}

}  // namespace

void AddName(std::vector<std::wstring>& names, const std::wstring& name) {
  if (!PlausibleFileName(name)) return;
  for (const std::wstring& known : names)
    if (platform::EqualNoCase(known, name)) return;
  names.push_back(name);
}

void WriteUninstallEntry(const InstallLocation& where) noexcept {
  try {
    WIN32_FILE_ATTRIBUTE_DATA copy{};
    if (!::GetFileAttributesExW(where.installedCopy.c_str(), GetFileExInfoStandard, &copy) ||
        (copy.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return;
    const platform::UniqueRegKey entry = reg::CreateKey(HKEY_CURRENT_USER, kUninstallKey);
    if (!entry) return;
    reg::SetString(entry.get(), L"DisplayName", core::names::kProductNameW);
    reg::SetString(entry.get(), L"DisplayIcon", where.installedCopy + L",0");
    reg::SetString(entry.get(), L"UninstallString", L"\"" + where.installedCopy + L"\" /uninstall");
    reg::SetString(entry.get(), L"InstallLocation", where.installFolder);
    const platform::VersionText version = platform::ReadVersionText(where.installedCopy);
    SetOrDelete(entry.get(), L"Publisher", version.company);
    SetOrDelete(entry.get(), L"DisplayVersion", version.productVersion);
    const ULONGLONG bytes = (static_cast<ULONGLONG>(copy.nFileSizeHigh) << 32) | copy.nFileSizeLow;
    reg::SetDword(entry.get(), L"EstimatedSize", static_cast<DWORD>((bytes + 1023) / 1024));  // in KiB
    reg::SetDword(entry.get(), L"NoModify", 1);
    reg::SetDword(entry.get(), L"NoRepair", 1);

    std::vector<std::wstring> names = ReadNames(entry.get());
    // One an earlier version kept goes now, and with it the values a run ended by a logoff left.
    std::vector<std::wstring> keyed;
    std::erase_if(names, [&keyed](const std::wstring& name) {
      if (!CarriesLoginKey(name)) return false;
      keyed.push_back(name);
      return true;
    });
    RemoveValuesOfEndedKeyedCopies(std::move(keyed));
    for (const std::wstring& name :
         {core::ExtractFileName(where.installedCopy), core::ExtractFileName(platform::ModuleFileName())})
      if (!CarriesLoginKey(name)) AddName(names, name);
    if (names.size() > kMaxNames) names.erase(names.begin(), names.end() - kMaxNames);
    reg::SetMultiString(entry.get(), kFeatureControlNamesValue, names);
  } catch (...) {
    // An install step never stops start-up.
  }
}

void RemoveKeyedValuesLeftBehind() noexcept {
  try {
    std::vector<std::wstring> names = browser::NamesWithFeatureValues();
    std::erase_if(names, [](const std::wstring& name) { return !KeyedNameOfOurs(name); });
    RemoveValuesOfEndedKeyedCopies(std::move(names));
  } catch (...) {
    // A clean-up step never stops start-up.
  }
}

std::vector<std::wstring> RecordedNames() {
  const platform::UniqueRegKey entry = reg::OpenKey(HKEY_CURRENT_USER, kUninstallKey);
  return entry ? ReadNames(entry.get()) : std::vector<std::wstring>();
}

bool RemoveUninstallEntry() { return reg::DeleteTree(HKEY_CURRENT_USER, kUninstallKey); }

}  // namespace sljy::win::app
