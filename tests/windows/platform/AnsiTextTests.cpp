// Runs once per ANSI code page: ctest sets the locale, and SLJY_TEST_ACP to the code page it gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "windows/platform/AnsiText.h"

namespace sljy::win {

using namespace std::string_literals;
using platform::AnsiToUnicode;
using platform::UnicodeToAnsi;

namespace {

UINT ExpectedCodePage() {
  const char* value = std::getenv("SLJY_TEST_ACP");
  return value ? static_cast<UINT>(std::strtoul(value, nullptr, 10)) : ::GetACP();
}

std::wstring FromAnsi(const std::string& bytes) {
  return AnsiToUnicode(bytes.data(), static_cast<int>(bytes.size()));
}

struct Case {
  std::wstring text;
  std::string ansi;       // what UnicodeToAnsi gives
  std::wstring readBack;  // what AnsiToUnicode makes of that
};

}  // namespace

TEST(AnsiText, RoundTripsInTheSystemCodePage) {
  ASSERT_EQ(::GetACP(), ExpectedCodePage());
  const std::wstring name = L"ORVELIA霜林紀元";
  std::vector<Case> cases;
  switch (::GetACP()) {
    case 1252:
      cases = {{name, "ORVELIA????", L"ORVELIA????"},
               {L"caf\u00e9 \u20ac", "caf\xE9 \x80", L"caf\u00e9 \u20ac"},
               {L"\uFEFFx", "?x", L"?x"}};
      break;
    case 950:
      cases = {{name, "ORVELIA\xC1\xF7\xAA\x4C\xAC\xF6\xA4\xB8", name},
               {L"caf\u00e9", "cafe", L"cafe"},  // the nearest character where there is one
               // A trail byte that is "\" in ASCII: "功" is A5 5C.
               {L"\u529F", "\xA5\x5C", L"\u529F"}};
      break;
    case CP_UTF8:
      cases = {{name, "ORVELIA\xE9\x9C\x9C\xE6\x9E\x97\xE7\xB4\x80\xE5\x85\x83", name},
               // The mark is kept on the way out, and dropped on the way back in.
               {L"\uFEFFx", "\xEF\xBB\xBFx", L"x"}};
      break;
    default:
      FAIL() << "no cases for code page " << ::GetACP();
  }
  cases.push_back({L"plain ASCII ~", "plain ASCII ~", L"plain ASCII ~"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ansi));
    EXPECT_EQ(UnicodeToAnsi(c.text.c_str()), c.ansi);
    EXPECT_EQ(FromAnsi(c.ansi), c.readBack);
  }
}

TEST(AnsiText, EmptyInputsGiveEmptyText) {
  ASSERT_EQ(::GetACP(), ExpectedCodePage());
  EXPECT_EQ(UnicodeToAnsi(L""), "");
  EXPECT_EQ(UnicodeToAnsi(nullptr), "");
  EXPECT_EQ(AnsiToUnicode("", 0), L"");
  EXPECT_EQ(AnsiToUnicode("abc", 0), L"");
  EXPECT_EQ(AnsiToUnicode(nullptr, 0), L"");
  EXPECT_EQ(AnsiToUnicode("", -1), L"");
}

TEST(AnsiText, ZeroEndsTheText) {
  ASSERT_EQ(::GetACP(), ExpectedCodePage());
  const std::wstring wide = L"ab\0cd"s;
  EXPECT_EQ(UnicodeToAnsi(wide.c_str()), "ab");
  EXPECT_EQ(FromAnsi("ab\0cd"s), L"ab");
  EXPECT_EQ(FromAnsi("\0cd"s), L"");
  EXPECT_EQ(AnsiToUnicode("abc", -1), L"abc");
  EXPECT_EQ(AnsiToUnicode("abcdef", 3), L"abc");
}

TEST(AnsiText, OnlyALeadingByteOrderMarkIsDropped) {
  ASSERT_EQ(::GetACP(), ExpectedCodePage());
  const std::string bom = "\xEF\xBB\xBF";
  switch (::GetACP()) {
    case CP_UTF8:
      EXPECT_EQ(FromAnsi(bom + "{\"code\":1}"), L"{\"code\":1}");
      EXPECT_EQ(FromAnsi(bom + bom + "x"), L"\uFEFFx");
      EXPECT_EQ(FromAnsi("x" + bom), L"x\uFEFF");
      EXPECT_EQ(FromAnsi(bom), L"");
      break;
    // Elsewhere the mark's bytes are text like any other.
    case 1252:
      EXPECT_EQ(FromAnsi(bom + "x"), L"\u00EF\u00BB\u00BFx");
      break;
    case 950:
      EXPECT_EQ(FromAnsi(bom + "x"), L"\u569C\u7BDB");
      break;
    default:
      FAIL() << "no cases for code page " << ::GetACP();
  }
}

}  // namespace sljy::win
