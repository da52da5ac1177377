/*
 * Answers questions about processes from their tokens, a system snapshot and the image name query.
 * Where an answer cannot be had, the two yes-or-no checks return true, while IdentityOf and
 * ImagePath return an empty result. Token and snapshot handles are owned, so early returns close
 * them.
 */
#include "Process.h"

#include <windows.h>
#include <tlhelp32.h>

#include "Handles.h"
#include "OrdinalText.h"

namespace sljy::win::platform {

bool RunsElevated() noexcept {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  const UniqueHandleValue owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return true;
  return elevation.TokenIsElevated != 0;
}

bool ProgramRuns(const std::wstring& fileName) {
  // A failed snapshot is INVALID_HANDLE_VALUE, not null, so it needs the owner whose empty value
  // is -1.
  const UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return true;
  PROCESSENTRY32W process{};
  process.dwSize = sizeof process;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &process); more;
       more = ::Process32NextW(snapshot.get(), &process))
    if (EqualNoCase(process.szExeFile, fileName)) return true;
  return false;
}

std::optional<ProcessIdentity> IdentityOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  const UniqueHandleValue owned(token);
  // Asks for the size first, then for the data; an empty buffer stands for failure.
  const auto information = [token](TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size)) buffer.clear();
    return buffer;
  };
  const std::vector<BYTE> user = information(TokenUser);
  const std::vector<BYTE> label = information(TokenIntegrityLevel);
  if (user.empty() || label.empty()) return std::nullopt;
  // Both SIDs point into the buffers above, which have to outlive them.
  const PSID userSid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
  const PSID labelSid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid;
  // A count of zero would make the index below wrap.
  if (!::IsValidSid(userSid) || !::IsValidSid(labelSid) || *::GetSidSubAuthorityCount(labelSid) == 0)
    return std::nullopt;
  ProcessIdentity identity;
  const auto* sidBytes = static_cast<const BYTE*>(userSid);
  identity.user.assign(sidBytes, sidBytes + ::GetLengthSid(userSid));
  // The integrity level is the label SID's last part: S-1-16-8192 has one, at index 0, and gives
  // 8192.
  identity.integrity = *::GetSidSubAuthority(labelSid, *::GetSidSubAuthorityCount(labelSid) - 1u);
  if (!::ProcessIdToSessionId(::GetProcessId(process), &identity.session)) return std::nullopt;
  return identity;
}

std::wstring ImagePath(HANDLE process) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    if (::QueryFullProcessImageNameW(process, 0, buffer.data(), &length)) {
      buffer.resize(length);
      return buffer;
    }
    // Only a short buffer is worth another try: 260 characters double up to 33280, where the
    // search ends.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace sljy::win::platform
