/*
 * Answers path and file questions through Win32 calls, turning a failed call into an empty
 * optional, false or an empty string. The functions keep no state and ask the system afresh on
 * each call. SameFile compares the identities FileIdentity takes from open handles, while
 * SameContent reads both files in step. Handles and the shell's item list sit in owning wrappers,
 * so an early return releases them.
 */
#include "Shell.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "Handles.h"

namespace sljy::win::platform {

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

// Links are followed, and backup semantics let a folder be opened too, so folders have an identity
// here as well as files.
std::optional<BY_HANDLE_FILE_INFORMATION> FileIdentity(const std::wstring& path) {
  // A path as long as a process image's may be needs the form that has no length limit.
  std::wstring openable = path;
  // Only paths of 260 characters or more are rewritten: C:\dir\a becomes \\?\C:\dir\a, and
  // \\server\share\a drops one backslash to become \\?\UNC\server\share\a. A long relative path
  // goes through unchanged.
  if (path.size() >= MAX_PATH && path.size() > 2 && path[1] == L':' && path[2] == L'\\')
    openable = L"\\\\?\\" + path;
  else if (path.size() >= MAX_PATH && path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\"))
    openable = L"\\\\?\\UNC" + path.substr(1);
  // No access asked: the file may be running or open elsewhere.
  const UniqueFileHandle file(::CreateFileW(openable.c_str(), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return info;
}

}  // namespace

bool SameFile(const std::wstring& a, const std::wstring& b) {
  const auto first = FileIdentity(a);
  // A path that cannot be opened matches nothing, not even itself.
  const auto second = first ? FileIdentity(b) : std::nullopt;
  return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
         first->nFileIndexHigh == second->nFileIndexHigh && first->nFileIndexLow == second->nFileIndexLow;
}

bool SameContent(const std::wstring& a, const std::wstring& b) {
  // Write sharing is withheld, so the open fails while another handle has write access, and no new
  // writer can get in during the comparison.
  const UniqueFileHandle first(::CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const UniqueFileHandle second(
      ::CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
  if (!first || !second || !::GetFileInformationByHandle(first.get(), &infoA) ||
      !::GetFileInformationByHandle(second.get(), &infoB))
    return false;
  // The second handle is on a link itself, not its target, so these attributes reveal one. Unequal
  // sizes settle the answer before any reading.
  if ((infoB.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      infoA.nFileSizeHigh != infoB.nFileSizeHigh || infoA.nFileSizeLow != infoB.nFileSizeLow)
    return false;
  std::vector<char> bufferA(1 << 16), bufferB(1 << 16);
  for (;;) {
    DWORD readA = 0, readB = 0;
    if (!::ReadFile(first.get(), bufferA.data(), static_cast<DWORD>(bufferA.size()), &readA, nullptr) ||
        !::ReadFile(second.get(), bufferB.data(), static_cast<DWORD>(bufferB.size()), &readB, nullptr) ||
        readA != readB || std::memcmp(bufferA.data(), bufferB.data(), readA) != 0)
      return false;
    // Both reads returned zero bytes, the end of both files; two empty files get here on the first
    // pass.
    if (readA == 0) return true;
  }
}

std::wstring ModuleFileName() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A result that fits is shorter than the buffer, since the terminator is not counted. Sizes
    // double from 260 to 33280, the last one tried.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    // Truncated: the path is longer than the buffer.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace sljy::win::platform
