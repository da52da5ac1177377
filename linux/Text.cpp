/*
 * Converts one code point at a time in both directions, replacing what is malformed instead of
 * stopping at it.
 */
#include "linux/Text.h"

#include <glib.h>

namespace sljy::gtk {

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    auto code = static_cast<gunichar>(c);
    if (!g_unichar_validate(code)) code = 0xFFFD;
    char bytes[6];
    // The call writes no terminator, so its returned length bounds the append.
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(code, bytes)));
  }
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  std::wstring out;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    const gunichar code = g_utf8_get_char_validated(at, end - at);
    // Invalid or cut short: stepping one byte resynchronises at the next valid character; a
    // trailing E2 82 gives two U+FFFD.
    if (code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2)) {
      out.push_back(L'\uFFFD');
      ++at;
      continue;
    }
    out.push_back(static_cast<wchar_t>(code));
    at = g_utf8_next_char(at);
  }
  return out;
}

}  // namespace sljy::gtk
