/*
 * Checks how a login key is read from the program's file name and put into the request address.
 * LoginKeyFromFileName tells a missing key from an empty one, and LoginRequestAddress appends the
 * key to a prefix after encoding it. Wide text may hold surrogates, so the encoding is tested with
 * pairs and with halves on their own.
 */
#include <gtest/gtest.h>

#include "core/LoginKey.h"

namespace sljy::core {

using core::LoginKeyFromFileName;
using core::LoginRequestAddress;

namespace {

// Builds wide text from UTF-16 code units, so that surrogates mean the same in both builds.
std::wstring Units(std::initializer_list<unsigned> units) {
  std::wstring text;
  for (unsigned unit : units) text += static_cast<wchar_t>(unit);
  return text;
}

}  // namespace

TEST(LoginKey, TakenBetweenTheFirstHyphenAndTheFirstDot) {
  struct Case {
    const wchar_t* name;
    std::optional<std::wstring> key;
  };
  // Without a hyphen before the name's end there is no key; with one but nothing usable behind it,
  // the key is empty. In "sljy-A-B.exe" the first hyphen is at 4 and the first dot at 8, which
  // leaves "A-B".
  const Case cases[] = {
      {L"sljy-ABC.exe", L"ABC"},
      {L"sljy.exe", std::nullopt},
      {L"sljy.x-y.exe", L""},  // the hyphen comes after the first dot
      {L"sljy-ABC", L""},      // no dot
      {L"sljy-A-B.exe", L"A-B"},
      {L"sljy-A.B.exe", L"A"},
      {L"-ABC.exe", L"ABC"},
      {L"sljy-.exe", L""},
      {L".-x", L""},
      {L"", std::nullopt},
      {L"-", L""},
      {L".", std::nullopt},
      {L"sljy", std::nullopt},
      {L"sljy-霜林.exe", L"霜林"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoginKeyFromFileName(c.name), c.key);
  }
}

TEST(LoginRequestAddress, KeyIsPercentEncodedAsUtf8) {
  const std::wstring prefix = L"http://api.example/login?key=";
  struct Case {
    std::wstring key;
    const wchar_t* encoded;
  };
  // The last row sits on the borders of the UTF-8 lengths: 0x7F takes one byte, 0x80 and 0x7FF
  // two, 0x800 and 0xFFFF three.
  const Case cases[] = {
      {L"AZaz09-._~", L"AZaz09-._~"},
      {L"", L""},
      {L"a b", L"a%20b"},
      {L"#&%+/?=", L"%23%26%25%2B%2F%3F%3D"},
      {L"é", L"%C3%A9"},
      {L"霜", L"%E9%9C%9C"},
      {Units({0xD83D, 0xDE00}), L"%F0%9F%98%80"},  // a surrogate pair: one character, four bytes
      {Units({0xD83D}), L"%EF%BF%BD"},             // unpaired surrogates read as U+FFFD
      {Units({0xDE00, 0xD83D, 'x'}), L"%EF%BF%BD%EF%BF%BDx"},
      {Units({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}), L"%7F%C2%80%DF%BF%E0%A0%80%EF%BF%BF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.encoded));
    EXPECT_EQ(LoginRequestAddress(prefix, c.key), prefix + c.encoded);
  }
}

TEST(LoginRequestAddress, PrefixIsTakenAsItIs) {
  EXPECT_EQ(LoginRequestAddress(L"", L"K 1"), L"K%201");
  // The prefix keeps its trailing space and its %20; encoding it again would turn the latter into
  // %2520.
  EXPECT_EQ(LoginRequestAddress(L"http://a/?k=%20 ", L"x"), L"http://a/?k=%20 x");
}

}  // namespace sljy::core
