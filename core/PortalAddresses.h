// The portal address table. Every window unit that includes this header holds its own copy:
// the constants have internal linkage, are built when the unit is initialised and released
// when it is finalised.
#pragma once

#include <string>

#include "PortalSettings.h"

namespace {

#define SLJY_PORTAL_WWW L"http://www." SLJY_PORTAL_DOMAIN

const std::wstring PortalHomeUrl = SLJY_PORTAL_WWW L"/mini/index/91";
const std::wstring PortalLogoutUrl = SLJY_PORTAL_WWW L"/mini/logout/91";
const std::wstring PortalServerUrl = SLJY_PORTAL_WWW L"/mini/server/91";
const std::wstring PortalPlayUrl = SLJY_PORTAL_WWW L"/mini/play/91";
const std::wstring GameSiteUrl = L"http://" SLJY_GAME_SITE_HOST;
const std::wstring PaymentUrl = SLJY_PORTAL_WWW L"/payment?game_id=91";
const std::wstring CommunityUrl = L"http://" SLJY_SOCIAL_HOST L"/" SLJY_SOCIAL_PAGE L"/";
const std::wstring ServiceUrl = L"http://" SLJY_PORTAL_DOMAIN L"/service/online";
const std::wstring PlayPathMarker = L"mini/play/";
const std::wstring PlayGameMarker = L"playgame_ddd";
const std::wstring LoginUrlApi = SLJY_PORTAL_WWW L"/outapi/game_get_login_url/?key=";

#undef SLJY_PORTAL_WWW

}  // namespace
