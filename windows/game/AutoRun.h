// Start with Windows: the program's own value under the user's Run key, written from the game
// window's menu and taken away by the uninstaller.
#pragma once

#include <optional>
#include <string>

namespace sljy::win::game {

enum class AutoRunResult {
  NoRunKey,  // the Run key could not be opened
  Written,
  Refused,  // the key is there but took no value
};

// Writes "SLJYAutoRun" as the quoted path of program.
AutoRunResult WriteAutoRun(const std::wstring& program);

// The program the value starts: its quoted part, or the whole text where it is not quoted (spaces and
// all). Nothing where there is no such text value.
std::optional<std::wstring> AutoRunProgram();

// True when the value is gone, or was never there.
bool RemoveAutoRun();

}  // namespace sljy::win::game
