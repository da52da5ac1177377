// The login service's reply and address between wide text and the system ANSI code page (CP_ACP),
// the way the launcher has always converted them.
#pragma once

#include <string>

namespace sljy::win::platform {

// Up to the first zero character; characters without a mapping become the code page's default
// character. Pass "" for empty text.
std::string UnicodeToAnsi(const wchar_t* text);

// `length` bytes (-1: up to a zero byte); a leading U+FEFF is dropped and the result ends at the
// first zero character. Empty when there is nothing to convert.
std::wstring AnsiToUnicode(const char* bytes, int length);

}  // namespace sljy::win::platform
