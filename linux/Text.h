// Text between the portable core (wide strings, UTF-32 here) and GTK (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace sljy::gtk {

// Code points that are not Unicode scalar values become U+FFFD.
std::string ToUtf8(std::wstring_view text);

// Invalid UTF-8 sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);

}  // namespace sljy::gtk
