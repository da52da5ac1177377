/*
 * Puts the player's question in a modal message box, where closing the box counts as Cancel, and
 * leaves page addresses to the shell's open verb.
 */
#include "UserActions.h"

#include <windows.h>
#include <shellapi.h>

#include "core/Texts.h"
#include "windows/ui/Application.h"

namespace sljy::win::common {

bool Confirmed(const wchar_t* question) {
  return ui::Application->MessageBox(question, core::Wide(core::texts::kQuestionCaption),
                                     MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

void OpenInDefaultBrowser(const std::wstring& address) {
  ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace sljy::win::common
