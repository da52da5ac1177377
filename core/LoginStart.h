// The start by key, as both shells run it: the key in the executable's file name, the request to the
// login-address service, its reply, and the shell's own check that the address is a page of the portal.
// The shells give the HTTP call and the address parser; their errors reach the shell's own reporting.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/LoginKey.h"
#include "core/LoginReply.h"

namespace core {

// get(requestAddress) answers the reply's text in the ANSI code page (UTF-8 on Linux) or throws;
// portalPage(url) answers the address to open when the reply's url (raw bytes) is a page of the
// portal, or nothing. Without a key no request is made; a reply without code 1 and a url opens nothing.
template <typename Get, typename PortalPage>
auto LoginAddressByKey(std::wstring_view executableFileName, std::wstring_view apiPrefix, Get&& get,
                       PortalPage&& portalPage) -> decltype(portalPage(std::string())) {
  const std::optional<std::wstring> key = core::LoginKeyFromFileName(executableFileName);
  if (!key) return std::nullopt;
  std::string text = get(core::LoginRequestAddress(apiPrefix, *key));
  // Read as text, the reply ends at its first zero byte.
  if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  const core::LoginReply reply = core::ReadLoginReply(text);
  if (reply.code != 1 || !reply.url) return std::nullopt;
  // The reply may come from anyone on the network path: only a page on the portal's own hosts opens.
  return portalPage(*reply.url);
}

}  // namespace core
