/*
 * Exercises the text rules that decide whether an address belongs to the portal, without a browser
 * or network. The tests go from single parts (host, scheme, characters) to IsPortalPage, which
 * combines scheme, host and user info, and end with the search for play markers. The rules are
 * called with narrow and with wide text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PortalRules.h"

namespace sljy::core {

using namespace std::string_view_literals;

// A host must equal the domain or end in a dot plus the domain, whatever its letter case. The name
// evilbrindle ends in the right letters but has no dot before them, so it is refused.
TEST(PortalRules, PortalHostIsTheDomainOrBelowItLabelByLabel) {
  struct Case {
    std::string_view host;
    bool expected;
  };
  const Case cases[] = {
      {"brindle.example", true},
      {"www.brindle.example", true},
      {"orvelia.brindle.example", true},
      {"WWW.Brindle.EXAMPLE", true},
      {"a.b.brindle.example", true},
      {"evil-brindle.example", false},     // a different name that only ends alike
      {"evilbrindle.example", false},
      {"brindle.example.evil", false},     // the domain as a prefix
      {"brindle.example.", false},         // the root-dot form is not accepted as the same name
      {".brindle.example", false},         // an empty label
      {"www..brindle.example", false},
      {"rindle.example", false},
      {"example", false},
      {"", false},
      {"127.0.0.1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::IsPortalHost(c.host, "brindle.example"sv), c.expected) << c.host;
  }
  // Without a domain no host may match. A bare suffix check would accept every host here, since
  // every text ends in an empty one.
  EXPECT_FALSE(core::IsPortalHost("brindle.example"sv, ""sv));
}

TEST(PortalRules, WideTextDecidesAlike) {
  EXPECT_TRUE(core::IsPortalHost(L"www.brindle.example"sv, L"brindle.example"sv));
  EXPECT_FALSE(core::IsPortalHost(L"www.brindle.example.evil"sv, L"brindle.example"sv));
  EXPECT_TRUE(core::IsWebScheme(L"HTTPS"sv));
  // After C++ escaping this address holds a single backslash, which is enough to forbid it.
  EXPECT_TRUE(core::HasForbiddenAddressCharacters(L"http://a\\b"sv));
}

// The whole text must match and comes without its colon, so both "http:" and "httpx" are refused.
TEST(PortalRules, OnlyHttpAndHttpsAreWebSchemes) {
  for (std::string_view scheme : {"http", "https", "HTTP", "hTtPs"}) EXPECT_TRUE(core::IsWebScheme(scheme));
  for (std::string_view scheme :
       {"javascript", "vbscript", "file", "about", "mk", "res", "ftp", "httpx", "http:", "", "ttp"})
    EXPECT_FALSE(core::IsWebScheme(scheme)) << scheme;
}

TEST(PortalRules, ControlCharactersSpacesAndBackslashesAreForbidden) {
  EXPECT_FALSE(core::HasForbiddenAddressCharacters("http://www.brindle.example/mini/play/91?a=1#x"sv));
  EXPECT_FALSE(core::HasForbiddenAddressCharacters("http://www.brindle.example/%E9%81%8A"sv));
  // Raw bytes above 0x7F are allowed. Where char is signed they are negative, so comparing them
  // with the space character as plain char would take them for control characters.
  EXPECT_FALSE(core::HasForbiddenAddressCharacters("http://www.brindle.example/\xE9\x81\x8A"sv));
  // The sv suffix keeps each literal's full length. In the last entry the text therefore goes on
  // past the NUL to b; read as a C string it would end before the forbidden character.
  for (std::string_view bad : {"\\\\host\\share\\x.html"sv, "http://www.brindle.example\\@evil.example/"sv,
                               "http://www.brindle.example/a b"sv, "java\tscript:alert(1)"sv,
                               "http://www.brindle.example/\r\nX: y"sv, "http://a\x7F"sv, "http://a\0b"sv})
    EXPECT_TRUE(core::HasForbiddenAddressCharacters(bad)) << bad;
}

TEST(PortalRules, APortalPageNeedsAWebSchemeAPortalHostAndNoUserInfo) {
  using Parts = core::AddressParts<char>;
  const auto domain = "brindle.example"sv;
  EXPECT_TRUE(core::IsPortalPage(Parts{"http", "www.brindle.example", false}, domain));
  EXPECT_TRUE(core::IsPortalPage(Parts{"https", "orvelia.brindle.example", false}, domain));
  // This and the next two lines each change one part of the accepted http address, so each refusal
  // has a single cause.
  EXPECT_FALSE(core::IsPortalPage(Parts{"http", "www.brindle.example", true}, domain));
  EXPECT_FALSE(core::IsPortalPage(Parts{"file", "www.brindle.example", false}, domain));
  EXPECT_FALSE(core::IsPortalPage(Parts{"http", "evil.example", false}, domain));
}

TEST(PortalRules, APlayNavigationCarriesEitherMarker) {
  constexpr std::wstring_view path = L"/play/", game = L"playgame";
  struct Case {
    std::wstring_view address;
    // Each row brings its own markers because empty ones must match nothing: a bare find of an
    // empty text succeeds at position 0 and would make every address a game.
    std::wstring_view path, game;
    bool expected;
  };
  const Case cases[] = {
      {L"http://www.brindle.example/play/?s=1", path, game, true},
      {L"http://www.brindle.example/x?a=playgame", path, game, true},
      {L"http://www.brindle.example/home", path, game, false},
      {L"http://www.brindle.example/PLAY/", path, game, false},  // markers match as written
      {L"http://www.brindle.example/home", L"", L"", false},  // not yet set: nothing is a game
      {L"", path, game, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::CarriesPlayMarker(c.address, c.path, c.game), c.expected) << std::wstring(c.address);
}

}  // namespace sljy::core
