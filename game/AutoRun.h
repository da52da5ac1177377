// Start with Windows: the program's own value under the user's Run key.
#pragma once

#include <string>

namespace game {

enum class AutoRunResult {
  NoRunKey,  // the Run key could not be opened
  Written,
  Refused,  // the key is there but took no value
};

// Writes "SLJYAutoRun" as the quoted path of program.
AutoRunResult WriteAutoRun(const std::wstring& program);

}  // namespace game
