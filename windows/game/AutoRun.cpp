/*
 * Keeps the program's start-up command in the current user's Run key: it is written in quotes,
 * read back without them and deleted here. The calls share no state but that registry value, as
 * they open the key afresh.
 */
#include "AutoRun.h"

#include "core/ProductNames.h"
#include "windows/platform/Registry.h"

namespace sljy::win::game {

using core::names::kAutoRunValue;
using core::names::kRunKey;
namespace reg = platform::reg;

AutoRunResult WriteAutoRun(const std::wstring& program) {
  const platform::UniqueRegKey run = reg::OpenKey(HKEY_CURRENT_USER, kRunKey, reg::Access::ReadWrite);
  if (!run) return AutoRunResult::NoRunKey;
  // The whole path, however long: a cut one would start nothing. In quotes, or Windows tries
  // "C:\My.exe" first for a file under "C:\My Games\".
  return reg::SetString(run.get(), kAutoRunValue, L"\"" + program + L"\"") == ERROR_SUCCESS
             ? AutoRunResult::Written
             : AutoRunResult::Refused;
}

std::optional<std::wstring> AutoRunProgram() {
  const platform::UniqueRegKey run = reg::OpenKey(HKEY_CURRENT_USER, kRunKey);
  const std::optional<std::wstring> command =
      run ? reg::TryGetString(run.get(), kAutoRunValue) : std::nullopt;
  if (!command) return std::nullopt;
  // `"C:\My Games\a.exe" /x` gives C:\My Games\a.exe: the quote found at close leaves close - 1
  // characters. Without a closing quote the rest is taken.
  if (!command->empty() && command->front() == L'"') {
    const size_t close = command->find(L'"', 1);
    return command->substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
  }
  // An unquoted value of nothing but spaces gives an empty string, not nullopt.
  const size_t last = command->find_last_not_of(L' ');
  return last == std::wstring::npos ? std::wstring() : command->substr(0, last + 1);
}

bool RemoveAutoRun() {
  LSTATUS status = ERROR_SUCCESS;
  const platform::UniqueRegKey run =
      reg::OpenKey(HKEY_CURRENT_USER, kRunKey, reg::Access::ReadWrite, &status);
  // With no Run key there can be no value, so that counts as removed; other failures to open it
  // give false.
  return run ? reg::DeleteValue(run.get(), kAutoRunValue) : status == ERROR_FILE_NOT_FOUND;
}

}  // namespace sljy::win::game
