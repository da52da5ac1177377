// The portal address table. Every window unit that includes this header holds its own copy:
// the constants have internal linkage, are built when the unit is initialised and released
// when it is finalised. Each is one literal in both forms the shells take.
#pragma once

#include <string>

#include "PortalSettings.h"

namespace sljy::core {

struct PortalAddress {
  std::string utf8;   // the Linux shell's
  std::wstring wide;  // the Windows shell's
};

#define SLJY_PORTAL_ADDRESS(text) \
  ::sljy::core::PortalAddress { text, L"" text }
#define SLJY_PORTAL_WWW "http://www." SLJY_PORTAL_DOMAIN

namespace {

const PortalAddress PortalHomeUrl = SLJY_PORTAL_ADDRESS(SLJY_PORTAL_WWW "/mini/index/91");
const PortalAddress PortalLogoutUrl = SLJY_PORTAL_ADDRESS(SLJY_PORTAL_WWW "/mini/logout/91");
const PortalAddress PortalServerUrl = SLJY_PORTAL_ADDRESS(SLJY_PORTAL_WWW "/mini/server/91");
const PortalAddress PortalPlayUrl = SLJY_PORTAL_ADDRESS(SLJY_PORTAL_WWW "/mini/play/91");
const PortalAddress GameSiteUrl = SLJY_PORTAL_ADDRESS("http://" SLJY_GAME_SITE_HOST);
const PortalAddress PaymentUrl = SLJY_PORTAL_ADDRESS(SLJY_PORTAL_WWW "/payment?game_id=91");
const PortalAddress CommunityUrl = SLJY_PORTAL_ADDRESS("http://" SLJY_SOCIAL_HOST "/" SLJY_SOCIAL_PAGE "/");
const PortalAddress ServiceUrl = SLJY_PORTAL_ADDRESS("http://" SLJY_PORTAL_DOMAIN "/service/online");
const PortalAddress PlayPathMarker = SLJY_PORTAL_ADDRESS("mini/play/");
const PortalAddress PlayGameMarker = SLJY_PORTAL_ADDRESS("playgame_ddd");
const PortalAddress LoginUrlApi = SLJY_PORTAL_ADDRESS(SLJY_PORTAL_WWW "/outapi/game_get_login_url/?key=");
// The domain whose hosts count as the portal's.
const PortalAddress PortalDomain = SLJY_PORTAL_ADDRESS(SLJY_PORTAL_DOMAIN);

}  // namespace

#undef SLJY_PORTAL_WWW
#undef SLJY_PORTAL_ADDRESS

}  // namespace sljy::core
