#include <gtest/gtest.h>

#include "core/PortalAddresses.h"

TEST(PortalAddresses, DefaultSettingsGiveTheDeployedAddresses) {
  if (std::string(SLJY_TEST_PORTAL_DOMAIN) != "brindle.example") GTEST_SKIP() << "built with other settings";
  EXPECT_EQ(PortalHomeUrl, L"http://www.brindle.example/mini/index/91");
  EXPECT_EQ(PortalLogoutUrl, L"http://www.brindle.example/mini/logout/91");
  EXPECT_EQ(PortalServerUrl, L"http://www.brindle.example/mini/server/91");
  EXPECT_EQ(PortalPlayUrl, L"http://www.brindle.example/mini/play/91");
  EXPECT_EQ(GameSiteUrl, L"http://orvelia.brindle.example");
  EXPECT_EQ(PaymentUrl, L"http://www.brindle.example/payment?game_id=91");
  EXPECT_EQ(CommunityUrl, L"http://social.example/orvelia/");
  EXPECT_EQ(ServiceUrl, L"http://brindle.example/service/online");
  EXPECT_EQ(PlayPathMarker, L"mini/play/");
  EXPECT_EQ(PlayGameMarker, L"playgame_ddd");
  EXPECT_EQ(LoginUrlApi, L"http://www.brindle.example/outapi/game_get_login_url/?key=");
}

TEST(PortalAddresses, PlayPageCarriesTheMarkerAndTheServiceTakesAKey) {
  EXPECT_NE(PortalPlayUrl.find(PlayPathMarker), std::wstring::npos);
  EXPECT_EQ(LoginUrlApi.back(), L'=');
}
