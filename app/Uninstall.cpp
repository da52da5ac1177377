#include "Uninstall.h"

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/UserActions.h"
#include "core/LoginKey.h"
#include "core/PathText.h"
#include "launcher/FeatureControl.h"
#include "platform/CodePage.h"
#include "platform/Handles.h"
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
// The finishing copy's name inside its folder of its own.
constexpr wchar_t kCopyName[] = L"sljy.exe";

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

// A login key in a file name is a credential. Such a name is never kept in the entry: the launcher
// takes its values away itself when that run ends. Any name with a "-" counts, as it does there.
bool CarriesLoginKey(const std::wstring& name) { return launcher::LoginKeyFromFileName(name).has_value(); }

// Whether a process of that file name runs now, this one included.
bool ProgramRuns(const std::wstring& fileName) {
  const platform::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return true;  // cannot tell: as if it ran
  PROCESSENTRY32W process{};
  process.dwSize = sizeof process;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &process); more;
       more = ::Process32NextW(snapshot.get(), &process))
    if (EqualNoCase(process.szExeFile, fileName)) return true;
  return false;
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

// True when this process runs with an administrator's full token (elevated, or with UAC off). When
// that cannot be told, it counts as elevated.
bool RunsElevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  const platform::UniqueHandleValue owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return true;
  return elevation.TokenIsElevated != 0;
}

struct Leftovers {
  // Windows deletes what is queued for its next start as SYSTEM, following whatever links the path
  // holds by then. Everything this removes lies under the user's profile, which the user's own
  // unelevated programs can write: from an elevated process a queued deletion there could be turned
  // on any file by a swap to a junction before the restart, so what stays is reported instead.
  bool mayQueueAtRestart = !RunsElevated();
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

bool NotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

bool Absent(DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES && NotFound(::GetLastError()); }

// A file held open cannot go now; Windows removes it at its next start where the user may ask for
// that (administrators only), and where that is safe.
Removal ScheduleAtRestart(const std::wstring& path, const Leftovers& out) {
  return out.mayQueueAtRestart && ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)
             ? Removal::AtRestart
             : Removal::Stays;
}

// A file or folder opened as itself: a link is opened as the link, never as what it points at.
platform::UniqueFileHandle OpenAsItself(const std::wstring& path) {
  return platform::UniqueFileHandle(
      ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Where the system finds the open file, every link on the way resolved.
std::optional<std::wstring> FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// Deleted when the handle closes; so it is that very file or link that goes, wherever its path
// leads by then.
bool DeleteOpened(HANDLE file, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
      basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    }
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// The names in a folder. Listed before the folder is opened for removal: Wine lists no folder that
// is open for deletion.
std::vector<std::wstring> FolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(platform::JoinPath(folder, L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  const std::unique_ptr<void, decltype(&::FindClose)> closer(search, &::FindClose);
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (::FindNextFileW(search, &found));
  return names;
}

// A file or folder that lies directly in the folder the system resolves to `parentFinal`, with
// everything in it. A link goes as a link, never walked: what it points at is not ours. Anything
// found elsewhere than its path said, because a link on the way was put in place of a folder, is
// left and reported.
Removal RemoveItem(const std::wstring& path, const std::wstring& parentFinal, Leftovers& out) {
  const std::vector<std::wstring> names = FolderNames(path);
  const platform::UniqueFileHandle item = OpenAsItself(path);
  if (!item) {
    if (NotFound(::GetLastError())) return Removal::Gone;
    const Removal removal = ScheduleAtRestart(path, out);  // held open without delete sharing
    out.Note(path, removal);
    return removal;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const std::optional<std::wstring> final = FinalPath(item.get());
  if (!::GetFileInformationByHandle(item.get(), &info) || !final ||
      !EqualNoCase(*final, platform::JoinPath(parentFinal, platform::ExtractFileName(path)))) {
    out.Note(path, Removal::Stays);
    return Removal::Stays;
  }
  bool childStays = false;
  const bool realFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  // Where the names were listed from matters not: each goes only where it lies in this folder.
  if (realFolder)
    for (const std::wstring& name : names)
      childStays = RemoveItem(platform::JoinPath(path, name), *final, out) == Removal::Stays || childStays;
  if (DeleteOpened(item.get(), info.dwFileAttributes)) return Removal::Gone;
  // A folder is scheduled after its files, so at restart it is empty when its turn comes.
  const Removal removal = childStays ? Removal::Stays : ScheduleAtRestart(path, out);
  out.Note(path, removal);
  return removal;
}

// The folder the system resolves the path to, when it is a real folder and no link itself.
struct RealFolder {
  platform::UniqueFileHandle handle;
  std::wstring finalPath;
};

std::optional<RealFolder> OpenRealFolder(const std::wstring& path, const std::wstring& parentFinal) {
  RealFolder folder{OpenAsItself(path), {}};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!folder.handle || !::GetFileInformationByHandle(folder.handle.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return std::nullopt;
  const std::optional<std::wstring> final = FinalPath(folder.handle.get());
  if (!final || !EqualNoCase(*final, platform::JoinPath(parentFinal, platform::ExtractFileName(path))))
    return std::nullopt;
  folder.finalPath = *final;
  return folder;
}

std::optional<std::wstring> FolderFinalPath(const std::wstring& path) {
  const platform::UniqueFileHandle folder(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return folder ? FinalPath(folder.get()) : std::nullopt;
}

// The install folder with everything in it, then the brand folder when it is a real folder that is
// left empty. Neither is walked through a link: a player who moved the brand folder elsewhere with
// a junction keeps it, and everything under it, and is told so.
Removal RemoveInstallFolders(const InstallLocation& where, Leftovers& out) {
  const DWORD brandAttributes = ::GetFileAttributesW(where.brandFolder.c_str());
  if (Absent(brandAttributes)) return Removal::Gone;
  const std::optional<std::wstring> profile = FolderFinalPath(platform::ExtractFilePath(where.brandFolder));
  std::optional<RealFolder> brand = profile ? OpenRealFolder(where.brandFolder, *profile) : std::nullopt;
  if (!brand) {
    if (Absent(::GetFileAttributesW(where.installFolder.c_str()))) return Removal::Gone;
    out.Note(where.installFolder, Removal::Stays);
    return Removal::Stays;
  }
  const Removal installFolder = RemoveItem(where.installFolder, brand->finalPath, out);
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(brand->handle.get(), &info) &&
      DeleteOpened(brand->handle.get(), info.dwFileAttributes))
    return installFolder;
  brand.reset();
  // Nothing left in it but the install folder, which goes at restart: the brand folder goes after it.
  const std::vector<std::wstring> names = FolderNames(where.brandFolder);
  if (installFolder == Removal::AtRestart && names.size() == 1 && EqualNoCase(names[0], L"SLJYGame"))
    ScheduleAtRestart(where.brandFolder, out);
  return installFolder;
}

std::wstring HkcuPath(std::wstring_view key, std::wstring_view value) {
  return L"HKEY_CURRENT_USER\\" + std::wstring(key) + L"\\" + std::wstring(value);
}

void RemoveShortcuts(Leftovers& out) {
  const std::optional<std::wstring> desktop = platform::SpecialFolderPath(CSIDL_DESKTOP);
  const std::optional<std::wstring> desktopFinal = desktop ? FolderFinalPath(*desktop) : std::nullopt;
  if (!desktopFinal) return;
  RemoveItem(platform::JoinPath(*desktop, std::wstring(kShortcutName) + L".lnk"), *desktopFinal, out);
  // Where the shortcut was once saved under its name in the ANSI code page.
  const std::wstring ansiName = platform::AnsiToWide(platform::WideToAnsi(kShortcutName));
  if (!ansiName.empty() && ansiName != kShortcutName && ansiName.find(L'?') == std::wstring::npos)
    RemoveItem(platform::JoinPath(*desktop, ansiName + L".lnk"), *desktopFinal, out);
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
    const Removal installFolder = RemoveInstallFolders(*where, out);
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

// Windows' own temporary folder, with its trailing backslash. Users may add to it but not change or
// remove what others put there.
std::wstring SystemTempFolder() {
  wchar_t windows[MAX_PATH] = {};
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return platform::JoinPath(windows, L"Temp\\");
}

std::wstring UserTempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(folder, length);
}

// A new folder "slj????.tmp" for the finishing copy, never one that was there before: nobody can have
// put a DLL beside the copy in advance. An elevated process makes it in Windows' temporary folder
// with access for SYSTEM and administrators only, so that the user's own programs can neither put
// anything in it nor swap it for a link while the copy runs or before Windows deletes it.
std::optional<std::wstring> MakeCopyFolder(bool elevated) {
  const std::wstring parent = elevated ? SystemTempFolder() : UserTempFolder();
  if (parent.empty()) return std::nullopt;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (elevated && !::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                      L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr))
    return std::nullopt;
  const std::unique_ptr<void, decltype(&::LocalFree)> ownedDescriptor(descriptor, &::LocalFree);
  SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
  const unsigned start = ::GetTickCount() ^ ::GetCurrentProcessId();
  for (unsigned i = 0; i < 0x10000; ++i) {
    wchar_t name[16] = {};
    std::swprintf(name, 16, L"slj%04X.tmp", (start + i) & 0xFFFF);
    const std::wstring folder = parent + name;
    if (::CreateDirectoryW(folder.c_str(), elevated ? &security : nullptr)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

// Copies this executable into a new folder of its own and starts the copy, which waits for this
// process to end and then removes everything, the installed copy with it.
bool StartFinishingCopy() {
  const std::optional<std::wstring> folder = MakeCopyFolder(RunsElevated());
  if (!folder) return false;
  const std::wstring copy = platform::JoinPath(*folder, kCopyName);
  auto fail = [&] {
    ::DeleteFileW(copy.c_str());
    ::RemoveDirectoryW(folder->c_str());
    return false;
  };
  if (!::CopyFileW(platform::ModuleFileName().c_str(), copy.c_str(), TRUE)) return fail();
  HANDLE self = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0))
    return fail();
  const platform::UniqueHandleValue inherited(self);
  std::wstring commandLine = Quoted(copy) + L" /uninstall " + kWaitForArgument +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(self));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Started in its own folder: a working folder inside the install folder would hold it.
  if (!::CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder->c_str(),
                        &startup, &started))
    return fail();
  const platform::UniqueHandleValue process(started.hProcess);
  const platform::UniqueHandleValue thread(started.hThread);
  return true;
}

// The finishing copy cannot remove itself while it runs. Windows deletes it and its folder at its
// next start where it may: for an administrator, and from an elevated process only where the copy's
// folder is one the user cannot change. Otherwise the temporary folder's clean-up takes them.
void ScheduleOwnRemoval() {
  const std::wstring self = platform::ModuleFileName();
  std::wstring folder = platform::ExtractFilePath(self);
  if (!folder.empty()) folder.pop_back();  // its trailing backslash
  const std::wstring name = platform::ExtractFileName(folder);
  // Only a folder made for the copy goes with it.
  if (name.size() != 11 || !StartsWithNoCase(name, L"slj") || !EqualNoCase(name.substr(7), L".tmp")) return;
  if (RunsElevated() && !EqualNoCase(platform::ExtractFilePath(folder), SystemTempFolder())) return;
  if (::MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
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
    // One an earlier version kept goes now, and with it the values a run ended by a logoff left;
    // those of a copy that runs now go when it ends.
    std::vector<std::wstring> keyed;
    std::erase_if(names, [&keyed](const std::wstring& name) {
      if (!CarriesLoginKey(name)) return false;
      if (!ProgramRuns(name)) keyed.push_back(name);
      return true;
    });
    if (!keyed.empty()) {
      Leftovers ignored;
      RemoveFeatureValues(keyed, ignored);
    }
    for (const std::wstring& name : {platform::ExtractFileName(where.installedCopy),
                                     platform::ExtractFileName(platform::ModuleFileName())})
      if (!CarriesLoginKey(name)) AddName(names, name);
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
