/*
 * Passes the uninstall request from one process to another as text. FinishingCopyCommandLine
 * writes the handle as a decimal number after a shared prefix, and UninstallRequestFromCommandLine
 * reads it back in the process started with that line.
 */
#include "UninstallCommandLine.h"

#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <memory>
#include <string_view>

#include "windows/platform/OrdinalText.h"

namespace sljy::win::app {
namespace {

constexpr wchar_t kWaitForArgument[] = L"/waitfor:";

}  // namespace

std::optional<UninstallRequest> UninstallRequestFromCommandLine() {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> args(
      ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
  if (!args) return std::nullopt;
  bool uninstall = false;
  UninstallRequest request;
  // Starts at 1, since the first entry is the program's own name.
  for (int i = 1; i < count; ++i) {
    const std::wstring_view arg = args.get()[i];
    if (platform::EqualNoCase(arg, L"/uninstall") || platform::EqualNoCase(arg, L"-uninstall")) {
      uninstall = true;
    } else if (platform::StartsWithNoCase(arg, kWaitForArgument)) {
      const std::wstring digits(arg.substr(std::wstring_view(kWaitForArgument).size()));
      wchar_t* end = nullptr;
      const unsigned long long value = std::wcstoull(digits.c_str(), &end, 10);
      // With "/waitfor:12x" the parse stops at the x, so waitFor keeps its value, as it does when
      // nothing follows the colon.
      if (!digits.empty() && end && *end == L'\0')
        request.waitFor = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
    }
  }
  // A "/waitfor:" without the uninstall switch is dropped here.
  if (!uninstall) return std::nullopt;
  return request;
}

std::wstring FinishingCopyCommandLine(const std::wstring& copy, HANDLE firstProcess) {
  return L"\"" + copy + L"\" /uninstall " + kWaitForArgument +
         std::to_wstring(reinterpret_cast<std::uintptr_t>(firstProcess));
}

}  // namespace sljy::win::app
