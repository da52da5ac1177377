/*
 * Decodes the UTF-8 form of each program text at run time and compares it with the stored UTF-16
 * form. Utf16Of throws on malformed input, which fails the test that called it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Texts.h"

namespace sljy::core {

namespace {

// A strict UTF-8 decoder of its own, so the check does not trust the compiler that made the literals.
std::u16string Utf16Of(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one.
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    // Checked before the loop below, which would otherwise read past a sequence cut off at the
    // end.
    if (length == 0 || i + length > utf8.size()) throw std::runtime_error("not UTF-8");
    // The mask drops the length bits: lead 0xE9 of a three-byte sequence keeps 9, and E9 9C 9C
    // becomes 0x971C.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) throw std::runtime_error("not UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    if (code >= 0x10000) {
      // Code points above 0xFFFF need a surrogate pair holding ten bits each: 0x1F600 becomes D83D
      // DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

}  // namespace

TEST(Texts, EveryUtf16FormIsItsUtf8FormConverted) {
  for (const core::Text& text : core::texts::kAll) {
    SCOPED_TRACE(text.utf8);
    // Two empty forms would pass the comparison.
    EXPECT_FALSE(std::string_view(text.utf8).empty());
    EXPECT_EQ(Utf16Of(text.utf8), std::u16string(text.utf16));
  }
}

TEST(Texts, TheProgramNameIsWrittenInChinese) {
  // The decoder itself: a known name, letter by letter in both forms.
  EXPECT_EQ(Utf16Of(core::texts::kProgramName.utf8), u"ORVELIA\u971C\u6797\u7D00\u5143");
  EXPECT_EQ(std::u16string(core::texts::kProgramName.utf16), u"ORVELIA\u971C\u6797\u7D00\u5143");
}

}  // namespace sljy::core
