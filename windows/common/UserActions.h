// How the program asks the player a question and opens pages outside the game, the same in both
// windows.
#pragma once

#include <string>

namespace sljy::win::common {

// The question in the application's message box with the caption "提示", OK and Cancel and the
// information icon; true on OK.
bool Confirmed(const wchar_t* question);

// In the user's default browser, never in ours. Failures are not reported.
void OpenInDefaultBrowser(const std::wstring& address);

}  // namespace sljy::win::common
