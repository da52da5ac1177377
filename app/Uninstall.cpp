#include "Uninstall.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/UserActions.h"
#include "launcher/FeatureControl.h"
#include "platform/CodePage.h"
#include "platform/Handles.h"
#include "core/PathText.h"
#include "platform/Shell.h"
#include "ui/Application.h"

namespace app {
namespace {

constexpr wchar_t kProgramName[] = L"ORVELIA霜林紀元";
constexpr wchar_t kTaskbarHostClass[] = L"TForm6";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kAutoRunValue[] = L"SLJYAutoRun";
// The file names the launcher has run under, each of which carries browser settings of its own.
constexpr wchar_t kNamesValue[] = L"FeatureControlNames";
constexpr size_t kMaxNames = 64;
constexpr wchar_t kWaitForArgument[] = L"/waitfor:";

constexpr wchar_t kQuestion[] = L"確認移除ORVELIA霜林紀元嗎？";
constexpr wchar_t kStillRunning[] = L"ORVELIA霜林紀元正在執行，請先關閉後再移除。";
constexpr wchar_t kRemoved[] = L"ORVELIA霜林紀元已移除。";
constexpr wchar_t kNotRemoved[] = L"以下項目未能移除：";
constexpr wchar_t kAtRestart[] = L"以下項目將於下次啟動Windows時移除：";
constexpr wchar_t kEntryKept[] = L"（保留於已安裝的應用程式中，以便稍後再次移除）";

// How long a running launcher has to end after it was asked to, and the installed copy's process
// after it started the copy that finishes the removal.
constexpr std::chrono::milliseconds kLauncherEndTimeout{15000};
constexpr std::chrono::milliseconds kFirstProcessEndTimeout{30000};

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void SetDword(HKEY key, const wchar_t* name, DWORD value) {
  ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The value's text as stored, cut at its first zero; nothing for another type or an outsize value.
std::optional<std::wstring> ReadText(HKEY key, const wchar_t* name, DWORD wantedType) {
  constexpr DWORD kMaxBytes = 64 * 1024;
  DWORD type = 0;
  DWORD bytes = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  const bool textType = type == wantedType || (wantedType == REG_SZ && type == REG_EXPAND_SZ);
  if (!textType || bytes > kMaxBytes) return std::nullopt;
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  text.resize(bytes / sizeof(wchar_t));
  if (wantedType != REG_MULTI_SZ) text.resize(std::wcslen(text.c_str()));
  return text;
}

// Only plain executable file names are taken from the list: it is outside input.
bool PlausibleFileName(std::wstring_view name) {
  return !name.empty() && name.size() < MAX_PATH && name.find_first_of(L"\\/:") == std::wstring_view::npos &&
         name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), L".exe");
}

std::vector<std::wstring> ReadNames(HKEY entry) {
  std::vector<std::wstring> names;
  const std::optional<std::wstring> list = ReadText(entry, kNamesValue, REG_MULTI_SZ);
  if (!list) return names;
  for (size_t at = 0; at < list->size();) {
    const size_t end = std::min(list->find(L'\0', at), list->size());
    std::wstring name = list->substr(at, end - at);
    if (PlausibleFileName(name)) names.push_back(std::move(name));
    at = end + 1;
  }
  return names;
}

void AddName(std::vector<std::wstring>& names, const std::wstring& name) {
  if (!PlausibleFileName(name)) return;
  for (const std::wstring& known : names)
    if (EqualNoCase(known, name)) return;
  names.push_back(name);
}

void WriteNames(HKEY entry, const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  list += L'\0';
  ::RegSetValueExW(entry, kNamesValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                   static_cast<DWORD>(list.size() * sizeof(wchar_t)));
}

struct VersionText {
  std::wstring company;
  std::wstring productVersion;
};

VersionText ReadVersionText(const std::wstring& file) {
  VersionText result;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return result;
  std::vector<BYTE> data(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return result;

  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* pointer = nullptr;
  UINT length = 0;
  std::wstring block = L"\\StringFileInfo\\040404B0\\";
  if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &pointer, &length) &&
      length >= sizeof(Translation)) {
    const auto* translation = static_cast<const Translation*>(pointer);
    wchar_t name[32] = {};
    std::swprintf(name, 32, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
    block = name;
  }
  auto text = [&](const wchar_t* name) -> std::wstring {
    void* value = nullptr;
    UINT characters = 0;
    if (!::VerQueryValueW(data.data(), (block + name).c_str(), &value, &characters) || !value) return {};
    std::wstring result(static_cast<const wchar_t*>(value), characters);
    result.resize(std::wcslen(result.c_str()));
    return result;
  };
  result.company = text(L"CompanyName");
  result.productVersion = text(L"ProductVersion");
  if (result.productVersion.empty() && ::VerQueryValueW(data.data(), L"\\", &pointer, &length) &&
      length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(pointer);
    result.productVersion = std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." +
                            std::to_wstring(LOWORD(fixed->dwProductVersionMS)) + L"." +
                            std::to_wstring(HIWORD(fixed->dwProductVersionLS)) + L"." +
                            std::to_wstring(LOWORD(fixed->dwProductVersionLS));
  }
  return result;
}

void SetOrDelete(HKEY key, const wchar_t* name, const std::wstring& value) {
  if (value.empty()) {
    ::RegDeleteValueW(key, name);
  } else {
    SetString(key, name, value);
  }
}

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
  if (EqualNoCase(fullPath(a), fullPath(b))) return true;
  // Another spelling of the same file: a short name, a link.
  auto identity = [](const std::wstring& path) -> std::optional<BY_HANDLE_FILE_INFORMATION> {
    const platform::UniqueFileHandle file(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    return info;
  };
  const auto first = identity(a);
  const auto second = identity(b);
  return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
         first->nFileIndexHigh == second->nFileIndexHigh && first->nFileIndexLow == second->nFileIndexLow;
}

enum class Removal { Gone, AtRestart, Stays };

struct Leftovers {
  std::vector<std::wstring> stay;
  std::vector<std::wstring> atRestart;

  void Note(const std::wstring& what, Removal removal) {
    if (removal == Removal::Stays) stay.push_back(what);
    if (removal == Removal::AtRestart) atRestart.push_back(what);
  }
  bool Stays(const std::wstring& what) const {
    return std::find(stay.begin(), stay.end(), what) != stay.end();
  }
};

bool Absent(DWORD attributes) {
  if (attributes != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// A file held open cannot go now; Windows removes it at its next start where the user may ask for
// that (administrators only).
Removal ScheduleAtRestart(const std::wstring& path) {
  return ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? Removal::AtRestart
                                                                           : Removal::Stays;
}

Removal RemoveFile(const std::wstring& path, Leftovers& out) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (Absent(attributes)) return Removal::Gone;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  const Removal removal = ::DeleteFileW(path.c_str()) ? Removal::Gone : ScheduleAtRestart(path);
  out.Note(path, removal);
  return removal;
}

// The folder with everything in it. A link to a folder elsewhere goes as a link: what it points
// at is not ours.
Removal RemoveFolderTree(const std::wstring& folder, Leftovers& out) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (Absent(attributes)) return Removal::Gone;
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveFile(folder, out);
  bool childStays = false;
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(platform::JoinPath(folder, L"*").c_str(), FindExInfoBasic,
                                             &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
      const std::unique_ptr<void, decltype(&::FindClose)> closer(search, &::FindClose);
      do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = platform::JoinPath(folder, name);
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const Removal removal = isFolder ? RemoveFolderTree(child, out) : RemoveFile(child, out);
        childStays = childStays || removal == Removal::Stays;
      } while (::FindNextFileW(search, &found));
    }
  }
  if (::RemoveDirectoryW(folder.c_str())) return Removal::Gone;
  // Scheduled after its files, so at restart it is empty when its turn comes.
  const Removal removal = childStays ? Removal::Stays : ScheduleAtRestart(folder);
  out.Note(folder, removal);
  return removal;
}

// Our brand folder goes only when nothing else is left in it.
void RemoveBrandFolder(const std::wstring& brandFolder, Removal installFolder) {
  if (::RemoveDirectoryW(brandFolder.c_str()) || installFolder != Removal::AtRestart) return;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(platform::JoinPath(brandFolder, L"*").c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::unique_ptr<void, decltype(&::FindClose)> closer(search, &::FindClose);
  int others = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L".." && name != L"SLJYGame") ++others;
  } while (::FindNextFileW(search, &found));
  if (others == 0) ScheduleAtRestart(brandFolder);
}

std::wstring HkcuPath(std::wstring_view key, std::wstring_view value) {
  return L"HKEY_CURRENT_USER\\" + std::wstring(key) + L"\\" + std::wstring(value);
}

void RemoveShortcuts(Leftovers& out) {
  const std::optional<std::wstring> desktop = platform::SpecialFolderPath(CSIDL_DESKTOP);
  if (!desktop) return;
  RemoveFile(platform::JoinPath(*desktop, std::wstring(kShortcutName) + L".lnk"), out);
  // Where the shortcut was once saved under its name in the ANSI code page.
  const std::wstring ansiName = platform::AnsiToWide(platform::WideToAnsi(kShortcutName));
  if (!ansiName.empty() && ansiName != kShortcutName && ansiName.find(L'?') == std::wstring::npos)
    RemoveFile(platform::JoinPath(*desktop, ansiName + L".lnk"), out);
}

// The command's program: the quoted part, or the whole text where it is not quoted (as the launcher
// writes it, spaces and all).
std::wstring CommandProgram(const std::wstring& command) {
  if (!command.empty() && command.front() == L'"') {
    const size_t close = command.find(L'"', 1);
    return command.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
  }
  const size_t last = command.find_last_not_of(L' ');
  return last == std::wstring::npos ? std::wstring() : command.substr(0, last + 1);
}

// Only where it starts one of our copies: another program's value of that name is not ours to take.
void RemoveAutoRun(const std::vector<std::wstring>& ourCopies, Leftovers& out) {
  platform::UniqueRegKey run;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, run.put()) !=
      ERROR_SUCCESS)
    return;
  const std::optional<std::wstring> command = ReadText(run.get(), kAutoRunValue, REG_SZ);
  if (!command) return;
  const std::wstring program = CommandProgram(*command);
  const bool ours = std::any_of(ourCopies.begin(), ourCopies.end(),
                                [&](const std::wstring& copy) { return SameFile(program, copy); });
  if (!ours) return;
  const LSTATUS status = ::RegDeleteValueW(run.get(), kAutoRunValue);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
    out.stay.push_back(HkcuPath(kRunKey, kAutoRunValue));
}

void RemoveFeatureValues(const std::vector<std::wstring>& names, Leftovers& out) {
  for (const launcher::FeatureSetting& setting : launcher::kFeatureSettings) {
    const std::wstring key = std::wstring(L"SOFTWARE\\") + launcher::kFeatureControlKey + setting.feature;
    platform::UniqueRegKey feature;
    const LSTATUS opened =
        ::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, feature.put());
    if (opened == ERROR_FILE_NOT_FOUND) continue;
    for (const std::wstring& name : names) {
      const LSTATUS status = opened == ERROR_SUCCESS ? ::RegDeleteValueW(feature.get(), name.c_str())
                                                     : static_cast<LSTATUS>(opened);
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) out.stay.push_back(HkcuPath(key, name));
    }
  }
}

std::vector<std::wstring> RecordedNames() {
  platform::UniqueRegKey entry;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_QUERY_VALUE, entry.put()) != ERROR_SUCCESS)
    return {};
  return ReadNames(entry.get());
}

void RemoveEntry(Leftovers& out) {
  const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    out.stay.push_back(L"HKEY_CURRENT_USER\\" + std::wstring(kUninstallKey));
    return;
  }
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);  // the key itself, where the tree left it
}

std::vector<HWND> RunningLaunchers() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(hwnd, &processId);
        if (processId == ::GetCurrentProcessId()) return TRUE;
        wchar_t className[16] = {};
        wchar_t caption[32] = {};
        ::GetClassNameW(hwnd, className, 16);
        ::GetWindowTextW(hwnd, caption, 32);
        if (::lstrcmpW(className, kTaskbarHostClass) == 0 && ::lstrcmpW(caption, kProgramName) == 0)
          reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Closing the taskbar host ends a launcher. True when none runs any more.
bool EndRunningLaunchers() {
  const std::vector<HWND> hosts = RunningLaunchers();
  if (hosts.empty()) return true;
  std::vector<platform::UniqueHandleValue> processes;
  for (HWND host : hosts) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(host, &processId);
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId)) processes.emplace_back(process);
    ::PostMessageW(host, WM_CLOSE, 0, 0);
  }
  const auto deadline = std::chrono::steady_clock::now() + kLauncherEndTimeout;
  auto left = [&] {
    const auto now = std::chrono::steady_clock::now();
    return now >= deadline
               ? 0
               : static_cast<DWORD>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
  };
  for (const auto& process : processes) ::WaitForSingleObject(process.get(), left());
  // A process we may not wait on is watched through its window.
  while (!RunningLaunchers().empty()) {
    if (left() == 0) return false;
    ::Sleep(50);
  }
  return true;
}

int RemoveAndReport(const std::optional<InstallLocation>& where, const std::wstring& ranFrom) {
  Leftovers out;
  std::vector<std::wstring> names;
  if (where) AddName(names, platform::ExtractFileName(where->installedCopy));
  AddName(names, platform::ExtractFileName(ranFrom));
  for (const std::wstring& name : RecordedNames()) AddName(names, name);

  RemoveShortcuts(out);
  std::vector<std::wstring> ourCopies{ranFrom};
  if (where) ourCopies.push_back(where->installedCopy);
  RemoveAutoRun(ourCopies, out);
  RemoveFeatureValues(names, out);

  bool copyStays = false;
  if (where) {
    const Removal installFolder = RemoveFolderTree(where->installFolder, out);
    RemoveBrandFolder(where->brandFolder, installFolder);
    copyStays = out.Stays(where->installedCopy) || installFolder == Removal::Stays;
  }
  // While the copy is there, the entry stays too, so the removal can be run again from the list of
  // installed programs.
  if (copyStays) {
    out.stay.push_back(L"HKEY_CURRENT_USER\\" + std::wstring(kUninstallKey) + kEntryKept);
  } else {
    RemoveEntry(out);
  }

  if (out.stay.empty() && out.atRestart.empty()) {
    ui::Application->ShowMessage(kRemoved);
    return 0;
  }
  std::wstring report;
  auto list = [&report](const wchar_t* heading, const std::vector<std::wstring>& items) {
    if (items.empty()) return;
    if (!report.empty()) report += L"\r\n\r\n";
    report += heading;
    for (const std::wstring& item : items) report += L"\r\n" + item;
  };
  list(kNotRemoved, out.stay);
  list(kAtRestart, out.atRestart);
  ui::Application->ShowMessage(report);
  return out.stay.empty() ? 0 : 2;
}

// Copies this executable to the temporary folder and starts the copy, which waits for this process
// to end and then removes everything, the installed copy with it.
bool StartFinishingCopy() {
  wchar_t tempFolder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, tempFolder);
  if (length == 0 || length > MAX_PATH) return false;
  wchar_t tempFile[MAX_PATH] = {};
  if (!::GetTempFileNameW(tempFolder, L"slj", 0, tempFile)) return false;
  if (!::CopyFileW(platform::ModuleFileName().c_str(), tempFile, FALSE)) {
    ::DeleteFileW(tempFile);
    return false;
  }
  HANDLE self = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    ::DeleteFileW(tempFile);
    return false;
  }
  const platform::UniqueHandleValue inherited(self);
  std::wstring commandLine = Quoted(tempFile) + L" /uninstall " + kWaitForArgument +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(self));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Started in the temporary folder: a working folder inside the install folder would hold it.
  if (!::CreateProcessW(tempFile, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, tempFolder,
                        &startup, &started)) {
    ::DeleteFileW(tempFile);
    return false;
  }
  const platform::UniqueHandleValue process(started.hProcess);
  const platform::UniqueHandleValue thread(started.hThread);
  return true;
}

// The temporary copy cannot remove itself while it runs: Windows takes it away at its next start
// where it may, and otherwise the temporary folder's clean-up does.
void ScheduleOwnRemoval() {
  ::MoveFileExW(platform::ModuleFileName().c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

void WriteUninstallEntry(const InstallLocation& where) noexcept {
  try {
    WIN32_FILE_ATTRIBUTE_DATA copy{};
    if (!::GetFileAttributesExW(where.installedCopy.c_str(), GetFileExInfoStandard, &copy) ||
        (copy.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return;
    platform::UniqueRegKey entry;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          nullptr, entry.put(), nullptr) != ERROR_SUCCESS)
      return;
    SetString(entry.get(), L"DisplayName", kProgramName);
    SetString(entry.get(), L"DisplayIcon", where.installedCopy + L",0");
    SetString(entry.get(), L"UninstallString", Quoted(where.installedCopy) + L" /uninstall");
    SetString(entry.get(), L"InstallLocation", where.installFolder);
    const VersionText version = ReadVersionText(where.installedCopy);
    SetOrDelete(entry.get(), L"Publisher", version.company);
    SetOrDelete(entry.get(), L"DisplayVersion", version.productVersion);
    const ULONGLONG bytes = (static_cast<ULONGLONG>(copy.nFileSizeHigh) << 32) | copy.nFileSizeLow;
    SetDword(entry.get(), L"EstimatedSize", static_cast<DWORD>((bytes + 1023) / 1024));  // in KiB
    SetDword(entry.get(), L"NoModify", 1);
    SetDword(entry.get(), L"NoRepair", 1);

    std::vector<std::wstring> names = ReadNames(entry.get());
    AddName(names, platform::ExtractFileName(where.installedCopy));
    AddName(names, platform::ExtractFileName(platform::ModuleFileName()));
    if (names.size() > kMaxNames) names.erase(names.begin(), names.end() - kMaxNames);
    WriteNames(entry.get(), names);
  } catch (...) {
    // An install step never stops start-up.
  }
}

std::optional<UninstallRequest> UninstallRequestFromCommandLine() {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> args(
      ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
  if (!args) return std::nullopt;
  bool uninstall = false;
  UninstallRequest request;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view arg = args.get()[i];
    if (EqualNoCase(arg, L"/uninstall") || EqualNoCase(arg, L"-uninstall")) {
      uninstall = true;
    } else if (StartsWithNoCase(arg, kWaitForArgument)) {
      const std::wstring digits(arg.substr(std::wstring_view(kWaitForArgument).size()));
      wchar_t* end = nullptr;
      const unsigned long long value = std::wcstoull(digits.c_str(), &end, 10);
      if (!digits.empty() && end && *end == L'\0')
        request.waitFor = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
    }
  }
  if (!uninstall) return std::nullopt;
  return request;
}

int RunUninstall(const UninstallRequest& request) {
  const std::optional<InstallLocation> where = FindInstallLocation();
  // Only a process handle this process was given counts; any other number is asked about as usual.
  if (request.waitFor && ::GetProcessId(request.waitFor) != 0 &&
      ::GetProcessId(request.waitFor) != ::GetCurrentProcessId()) {
    const platform::UniqueHandleValue firstProcess(request.waitFor);
    ::WaitForSingleObject(firstProcess.get(), static_cast<DWORD>(kFirstProcessEndTimeout.count()));
    const std::wstring installedCopy = where ? where->installedCopy : std::wstring();
    ui::Application->Title = L"sljy";
    const int result = RemoveAndReport(where, installedCopy);
    ScheduleOwnRemoval();
    return result;
  }

  if (!Confirmed(kQuestion)) return 1;
  if (!EndRunningLaunchers()) {
    ui::Application->ShowMessage(kStillRunning);
    return 2;
  }
  const std::wstring self = platform::ModuleFileName();
  if (where && SameFile(self, where->installedCopy) && StartFinishingCopy()) return 0;
  return RemoveAndReport(where, self);
}

}  // namespace app
