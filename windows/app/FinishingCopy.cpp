#include "FinishingCopy.h"

#include <sddl.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "UninstallCommandLine.h"
#include "core/PathText.h"
#include "core/ProductNames.h"
#include "windows/platform/Handles.h"
#include "windows/platform/OrdinalText.h"
#include "windows/platform/Process.h"
#include "windows/platform/Shell.h"

namespace sljy::win::app {
namespace {

using core::names::kRemovalFolderPrefix;
using core::names::kRemovalFolderSuffix;

// Windows' own temporary folder, with its trailing backslash. Users may add to it but not change or
// remove what others put there.
std::wstring SystemTempFolder() {
  wchar_t windows[MAX_PATH] = {};
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return core::JoinPath(windows, L"Temp\\");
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
    std::swprintf(name, 16, L"%ls%04X%ls", kRemovalFolderPrefix, (start + i) & 0xFFFF, kRemovalFolderSuffix);
    const std::wstring folder = parent + name;
    if (::CreateDirectoryW(folder.c_str(), elevated ? &security : nullptr)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

// The name of a folder MakeCopyFolder makes: the prefix, four hexadecimal digits, the suffix.
bool IsCopyFolderName(std::wstring_view name) {
  constexpr size_t kDigits = 4;
  const size_t prefix = std::wstring_view(kRemovalFolderPrefix).size();
  const size_t suffix = std::wstring_view(kRemovalFolderSuffix).size();
  return name.size() == prefix + kDigits + suffix && platform::StartsWithNoCase(name, kRemovalFolderPrefix) &&
         platform::EndsWithNoCase(name, kRemovalFolderSuffix);
}

}  // namespace

bool StartFinishingCopy() {
  const std::optional<std::wstring> folder = MakeCopyFolder(platform::RunsElevated());
  if (!folder) return false;
  const std::wstring copy = core::JoinPath(*folder, core::names::kExecutableFile);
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
  std::wstring commandLine = FinishingCopyCommandLine(copy, self);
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

bool WaitForFirstProcess(HANDLE firstProcess, std::chrono::milliseconds timeout) {
  if (!firstProcess) return false;
  const DWORD id = ::GetProcessId(firstProcess);
  if (id == 0 || id == ::GetCurrentProcessId()) return false;
  const platform::UniqueHandleValue owned(firstProcess);
  ::WaitForSingleObject(owned.get(), static_cast<DWORD>(timeout.count()));
  return true;
}

void ScheduleOwnRemoval() {
  const std::wstring self = platform::ModuleFileName();
  std::wstring folder = core::ExtractFilePath(self);
  if (!folder.empty()) folder.pop_back();  // its trailing backslash
  const std::wstring name = core::ExtractFileName(folder);
  // Only a folder made for the copy goes with it.
  if (!IsCopyFolderName(name)) return;
  if (platform::RunsElevated() && !platform::EqualNoCase(core::ExtractFilePath(folder), SystemTempFolder()))
    return;
  if (::MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace sljy::win::app
