/*
 * Tests two decisions about a page that asks for a new window: where its address may open, and
 * where the window stands and how large it is. NewWindowTargetFor gets the address text together
 * with parts already parsed from it, so the tables write those parts by hand and no parser runs
 * here. PageWindowPlacement turns a work area and a requested size into bounds.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PageWindows.h"

namespace sljy::core {

namespace {

using namespace std::string_view_literals;

constexpr auto kDomain = "brindle.example"sv;

// The address with its parts as a parser reads them (none where the parser refused it).
struct Request {
  std::string_view address;
  AddressParts<char> parts;
  NewWindowTarget expected;
};

TEST(PageWindows, EachAddressGoesWhereItBelongs) {
  using T = NewWindowTarget;
  // The domain matches itself and hosts that end in a dot and the domain, whatever their case;
  // evil-brindle.example merely shares the last letters. about:blank and about:blank#x carry the
  // same parts but end differently, so the full address text has to be looked at as well.
  const Request cases[] = {
      // The portal's pages that need the player's login.
      {"http://www.brindle.example/payment?game_id=91", {"http", "www.brindle.example"}, T::ProgramWindow},
      {"https://brindle.example/service/online", {"https", "brindle.example"}, T::ProgramWindow},
      {"HTTP://EVENTS.Brindle.Example/x", {"HTTP", "EVENTS.Brindle.Example"}, T::ProgramWindow},
      // A blank page a script fills or sends on.
      {"", {}, T::ProgramWindow},
      {"about:blank", {"about", ""}, T::ProgramWindow},
      {"ABOUT:BLANK", {"ABOUT", ""}, T::ProgramWindow},
      // Other hosts' pages: the default browser.
      {"http://social.example/orvelia/", {"http", "social.example"}, T::DefaultBrowser},
      {"https://evil-brindle.example/pay", {"https", "evil-brindle.example"}, T::DefaultBrowser},
      {"http://www.brindle.example.evil/pay", {"http", "www.brindle.example.evil"}, T::DefaultBrowser},
      // User information could disguise the host: not the portal's, so not with the player's session.
      {"http://www.brindle.example@evil.example/", {"http", "evil.example", true}, T::DefaultBrowser},
      {"http://player@www.brindle.example/", {"http", "www.brindle.example", true}, T::DefaultBrowser},
      // Everything else.
      {"javascript:alert(1)", {"javascript", ""}, T::Refuse},
      {"file:///etc/passwd", {"file", ""}, T::Refuse},
      {"data:text/html,<b>x</b>", {"data", ""}, T::Refuse},
      {"about:config", {"about", ""}, T::Refuse},
      {"about:blank#x", {"about", ""}, T::Refuse},
      {"weixin://pay?x=1", {"weixin", "pay"}, T::Refuse},
      {"ftp://www.brindle.example/patch.zip", {"ftp", "www.brindle.example"}, T::Refuse},
      {"http:///payment", {"http", ""}, T::Refuse},
      {"not an address", {}, T::Refuse},  // refused by the parser
      // Characters no portal address holds, whatever the parser made of them.
      {"http://www.brindle.example/a b", {"http", "www.brindle.example"}, T::Refuse},
      {"http://evil.example\\@www.brindle.example/", {"http", "www.brindle.example"}, T::Refuse},
      {"http://social.example/\r\nX: y", {"http", "social.example"}, T::Refuse},
  };
  for (const Request& c : cases)
    EXPECT_EQ(NewWindowTargetFor(c.address, c.parts, kDomain), c.expected) << c.address;
}

TEST(PageWindows, WideTextDecidesAlike) {
  const AddressParts<wchar_t> payment{L"https", L"www.brindle.example"};
  EXPECT_EQ(NewWindowTargetFor(L"https://www.brindle.example/payment"sv, payment, L"brindle.example"sv),
            NewWindowTarget::ProgramWindow);
  const AddressParts<wchar_t> social{L"http", L"social.example"};
  EXPECT_EQ(NewWindowTargetFor(L"http://social.example/"sv, social, L"brindle.example"sv),
            NewWindowTarget::DefaultBrowser);
  // The parts are empty here, unlike in the table above, so the answer has to come from the
  // address text.
  EXPECT_EQ(NewWindowTargetFor(L"about:blank"sv, AddressParts<wchar_t>{}, L"brindle.example"sv),
            NewWindowTarget::ProgramWindow);
  EXPECT_EQ(
      NewWindowTargetFor(L"vbscript:x"sv, AddressParts<wchar_t>{L"vbscript", L""}, L"brindle.example"sv),
      NewWindowTarget::Refuse);
}

TEST(PageWindows, WithoutADomainNoPageIsThePortals) {
  EXPECT_EQ(NewWindowTargetFor("http://www.brindle.example/"sv, {"http", "www.brindle.example"}, ""sv),
            NewWindowTarget::DefaultBrowser);
}

TEST(PageWindows, AWindowTakesTheSizeAskedForWithinTheWorkAreaCentredOnIt) {
  // Rect holds four edges while Bounds holds a width and a height. The second area runs from 1366
  // to 3286 and from 24 to 1080, so it is 1920 wide and 1056 high.
  const Rect area{0, 0, 1366, 728};         // a taskbar of 40 below
  const Rect second{1366, 24, 3286, 1080};  // a second monitor, a panel of 24 above
  struct Case {
    const char* what;
    Rect area;
    int width, height;
    Bounds expected;
  };
  // Width and height are settled separately: zero or less becomes the default of 1000 or 700, a
  // size below 100 is raised to 100, and the work area caps the result. Half of the space left
  // over is then added to the area's edge, so on the second monitor left is 1366 + (1920 - 800) /
  // 2 = 1926 and top is 24 + (1056 - 600) / 2 = 252.
  const Case cases[] = {
      {"as asked", area, 600, 400, {383, 164, 600, 400}},
      {"no size given", area, 0, 0, {183, 14, 1000, 700}},
      {"only a width", area, 500, 0, {433, 14, 500, 700}},
      {"nonsense", area, -20, -1, {183, 14, 1000, 700}},
      {"tiny", area, 1, 30, {633, 314, 100, 100}},
      {"wider and taller than the work area", area, 4000, 3000, {0, 0, 1366, 728}},
      {"on the other monitor", second, 800, 600, {1926, 252, 800, 600}},
      {"a work area smaller than the default", {0, 0, 800, 600}, 0, 0, {0, 0, 800, 600}},
      {"an odd remainder", {0, 0, 1001, 701}, 0, 0, {0, 0, 1000, 700}},
  };
  for (const Case& c : cases) {
    const Bounds b = PageWindowPlacement(c.area, c.width, c.height);
    EXPECT_EQ(b.left, c.expected.left) << c.what;
    EXPECT_EQ(b.top, c.expected.top) << c.what;
    EXPECT_EQ(b.width, c.expected.width) << c.what;
    EXPECT_EQ(b.height, c.expected.height) << c.what;
  }
}

// An area without extent would cap both sizes at 0. The result is 1 by 1 at the area's corner
// instead, so here the usual minimum of 100 gives way.
TEST(PageWindows, AnEmptyWorkAreaStillGivesAWindow) {
  const Bounds b = PageWindowPlacement(Rect{10, 20, 10, 20}, 0, 0);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 20);
  EXPECT_EQ(b.width, 1);
  EXPECT_EQ(b.height, 1);
}

}  // namespace

}  // namespace sljy::core
