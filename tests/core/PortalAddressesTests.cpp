/*
 * Compares the narrow and wide form of each address with literal text, then checks two properties
 * that a play page and a login address need in order to work. The first test depends on the
 * build's settings and skips itself when they differ; the second runs under all settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PortalAddresses.h"

namespace sljy::core {

TEST(PortalAddresses, DefaultSettingsGiveTheDeployedAddressesAlikeInBothForms) {
  // The expected strings spell out one domain, so a build set up for another skips here instead of
  // failing.
  if (std::string(SLJY_TEST_PORTAL_DOMAIN) != "brindle.example") GTEST_SKIP() << "built with other settings";
  const struct {
    const PortalAddress& address;
    std::string expected;
  } cases[] = {
      {PortalHomeUrl, "http://www.brindle.example/mini/index/91"},
      {PortalLogoutUrl, "http://www.brindle.example/mini/logout/91"},
      {PortalServerUrl, "http://www.brindle.example/mini/server/91"},
      {PortalPlayUrl, "http://www.brindle.example/mini/play/91"},
      {GameSiteUrl, "http://orvelia.brindle.example"},
      {PaymentUrl, "http://www.brindle.example/payment?game_id=91"},
      {CommunityUrl, "http://social.example/orvelia/"},
      {ServiceUrl, "http://brindle.example/service/online"},
      {PlayPathMarker, "mini/play/"},
      {PlayGameMarker, "playgame_ddd"},
      {LoginUrlApi, "http://www.brindle.example/outapi/game_get_login_url/?key="},
      {PortalDomain, "brindle.example"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.address.utf8, c.expected);
    // The addresses are ASCII: the wide form holds the same characters.
    EXPECT_EQ(c.address.wide, std::wstring(c.expected.begin(), c.expected.end())) << c.expected;
  }
}

TEST(PortalAddresses, PlayPageCarriesTheMarkerAndTheServiceTakesAKey) {
  EXPECT_NE(PortalPlayUrl.utf8.find(PlayPathMarker.utf8), std::string::npos);
  // A key can be appended as it is only if the address ends right after the equals sign.
  EXPECT_EQ(LoginUrlApi.utf8.back(), '=');
}

}  // namespace sljy::core
