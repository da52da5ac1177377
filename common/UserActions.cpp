/*
 * Puts an OK/Cancel question, where anything but OK means no, and opens addresses through the
 * shell's default handler.
 */
#include "UserActions.h"

#include <windows.h>
#include <shellapi.h>

#include "ui/Application.h"

bool Confirmed(const wchar_t* question) {
  return ui::Application->MessageBox(question, L"提示", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

void OpenInDefaultBrowser(const std::wstring& address) {
  ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}
