// A second unit with its own copy of the table, as the launcher and game windows each have.
#include "PortalAddressesSecondUnit.h"

#include "core/PortalAddresses.h"

std::vector<const std::wstring*> SecondUnitAddressTable() {
  return {&PortalHomeUrl, &PortalLogoutUrl, &PortalServerUrl, &PortalPlayUrl,  &GameSiteUrl, &PaymentUrl,
          &CommunityUrl,  &ServiceUrl,      &PlayPathMarker,  &PlayGameMarker, &LoginUrlApi};
}
