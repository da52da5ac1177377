#include "Process.h"

#include <windows.h>
#include <tlhelp32.h>

#include "Handles.h"
#include "OrdinalText.h"

namespace platform {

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
  const UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return true;
  PROCESSENTRY32W process{};
  process.dwSize = sizeof process;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &process); more;
       more = ::Process32NextW(snapshot.get(), &process))
    if (EqualNoCase(process.szExeFile, fileName)) return true;
  return false;
}

}  // namespace platform
