#include "windows/platform/WebAddress.h"

#include <windows.h>
#include <urlmon.h>

#include "core/PortalRules.h"
#include "windows/platform/Variant.h"
#include "windows/platform/ComPtr.h"

namespace sljy::win::platform {

namespace {

// The parser's reading of the address; null when it refuses it. A relative address is refused.
ComPtr<IUri> Parse(std::wstring_view address) {
  // CreateUri would read only up to the first zero.
  if (address.find(L'\0') != std::wstring_view::npos) return nullptr;
  const std::wstring text(address);
  ComPtr<IUri> uri;
  if (FAILED(::CreateUri(text.c_str(), Uri_CREATE_CANONICALIZE, 0, uri.put()))) return nullptr;
  return uri;
}

std::wstring SchemeOf(IUri* uri) {
  UniqueBstr scheme;
  if (FAILED(uri->GetSchemeName(scheme.put()))) return {};
  return scheme.text();
}

}  // namespace

std::optional<std::wstring> PortalPageAddress(std::wstring_view address, std::wstring_view domain) {
  if (address.empty() || core::HasForbiddenAddressCharacters(address)) return std::nullopt;
  const ComPtr<IUri> uri = Parse(address);
  if (!uri) return std::nullopt;
  const std::wstring scheme = SchemeOf(uri.get());
  UniqueBstr host;
  UniqueBstr userInfo;
  BOOL hasUserInfo = FALSE;
  if (FAILED(uri->GetHost(host.put())) || FAILED(uri->GetUserInfo(userInfo.put())) ||
      FAILED(uri->HasProperty(Uri_PROPERTY_USER_INFO, &hasUserInfo)))
    return std::nullopt;
  const std::wstring hostText = host.text();
  // An empty "@" counts too: whatever stands before the host may disguise it.
  const core::AddressParts<wchar_t> parts{scheme, hostText, hasUserInfo || !userInfo.text().empty()};
  if (!core::IsPortalPage(parts, domain)) return std::nullopt;
  UniqueBstr absolute;
  if (FAILED(uri->GetAbsoluteUri(absolute.put()))) return std::nullopt;
  std::wstring rebuilt = absolute.text();
  if (rebuilt.empty() || core::HasForbiddenAddressCharacters(std::wstring_view(rebuilt))) return std::nullopt;
  return rebuilt;
}

bool IsWebAddress(std::wstring_view address) {
  const ComPtr<IUri> uri = Parse(address);
  return uri && core::IsWebScheme(std::wstring_view(SchemeOf(uri.get())));
}

}  // namespace sljy::win::platform
