#include "core/LoginKey.h"

namespace sljy::core {

namespace {

bool Unreserved(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' ||
         c == U'.' || c == U'_' || c == U'~';
}

bool HighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool LowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The next code point of the key, advancing `at`. wchar_t is UTF-16 on Windows; where it is wider
// (the host build) values above 0xFFFF are code points already, and pairs are still joined so that
// both builds read the same units alike.
char32_t NextCodePoint(std::wstring_view text, size_t& at) {
  const char32_t first = static_cast<char32_t>(text[at++]);
  if (HighSurrogate(first) && at < text.size() && LowSurrogate(static_cast<char32_t>(text[at]))) {
    const char32_t second = static_cast<char32_t>(text[at++]);
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  }
  if (HighSurrogate(first) || LowSurrogate(first) || first > 0x10FFFF) return 0xFFFD;
  return first;
}

void AppendByte(std::wstring& out, unsigned byte) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  out += L'%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

void AppendEncoded(std::wstring& out, char32_t c) {
  if (c < 0x80) {
    AppendByte(out, c);
  } else if (c < 0x800) {
    AppendByte(out, 0xC0 | (c >> 6));
    AppendByte(out, 0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    AppendByte(out, 0xE0 | (c >> 12));
    AppendByte(out, 0x80 | ((c >> 6) & 0x3F));
    AppendByte(out, 0x80 | (c & 0x3F));
  } else {
    AppendByte(out, 0xF0 | (c >> 18));
    AppendByte(out, 0x80 | ((c >> 12) & 0x3F));
    AppendByte(out, 0x80 | ((c >> 6) & 0x3F));
    AppendByte(out, 0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<std::wstring> LoginKeyFromFileName(std::wstring_view fileName) {
  const size_t hyphen = fileName.find(L'-');
  if (hyphen == std::wstring_view::npos) return std::nullopt;
  const size_t dot = fileName.find(L'.');
  // The stem before the first dot; none at all when there is no dot.
  const std::wstring_view stem =
      dot == std::wstring_view::npos ? std::wstring_view() : fileName.substr(0, dot);
  if (hyphen + 1 >= stem.size()) return std::wstring();
  return std::wstring(stem.substr(hyphen + 1));
}

std::wstring LoginRequestAddress(std::wstring_view apiPrefix, std::wstring_view key) {
  std::wstring address(apiPrefix);
  address.reserve(apiPrefix.size() + key.size() * 3);
  for (size_t at = 0; at < key.size();) {
    const char32_t c = NextCodePoint(key, at);
    if (Unreserved(c)) {
      address += static_cast<wchar_t>(c);
    } else {
      AppendEncoded(address, c);
    }
  }
  return address;
}

}  // namespace sljy::core
