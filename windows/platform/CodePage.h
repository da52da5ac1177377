// Conversions between wide text and the system ANSI code page (CP_ACP).
#pragma once

#include <string>
#include <string_view>

namespace sljy::win::platform {

// Characters without a mapping become the code page's default character.
std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);

}  // namespace sljy::win::platform
