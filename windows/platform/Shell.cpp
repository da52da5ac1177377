#include "Shell.h"

#include <windows.h>
#include <shlobj.h>

#include "Handles.h"

namespace platform {

std::optional<std::wstring> SpecialFolderPath(int csidl) {
  UniqueItemIdList pidl;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, pidl.put())) || !pidl) return std::nullopt;
  wchar_t buffer[MAX_PATH] = {};
  if (!::SHGetPathFromIDListW(pidl.get(), buffer) || buffer[0] == L'\0') return std::nullopt;
  return std::wstring(buffer);
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsLinkOrJunction(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

namespace {

std::optional<BY_HANDLE_FILE_INFORMATION> FileIdentity(const std::wstring& path) {
  // No access asked: the file may be running or open elsewhere.
  const UniqueFileHandle file(::CreateFileW(path.c_str(), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return info;
}

}  // namespace

bool SameFile(const std::wstring& a, const std::wstring& b) {
  const auto first = FileIdentity(a);
  const auto second = first ? FileIdentity(b) : std::nullopt;
  return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
         first->nFileIndexHigh == second->nFileIndexHigh && first->nFileIndexLow == second->nFileIndexLow;
}

std::wstring ModuleFileName() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    // Truncated: the path is longer than the buffer.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
