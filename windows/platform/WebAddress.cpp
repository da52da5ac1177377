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

// The parts the portal rules decide on; empty when the parser refuses the address.
struct ParsedParts {
  std::wstring scheme;
  std::wstring host;
  bool hasUserInfo = false;
  core::AddressParts<wchar_t> View() const { return {scheme, host, hasUserInfo}; }
};

std::optional<ParsedParts> PartsOf(IUri* uri) {
  ParsedParts parts{SchemeOf(uri), {}, false};
  UniqueBstr host;
  UniqueBstr userInfo;
  BOOL hasUserInfo = FALSE;
  if (FAILED(uri->GetHost(host.put())) || FAILED(uri->GetUserInfo(userInfo.put())) ||
      FAILED(uri->HasProperty(Uri_PROPERTY_USER_INFO, &hasUserInfo)))
    return std::nullopt;
  parts.host = host.text();
  // An empty "@" counts too: whatever stands before the host may disguise it.
  parts.hasUserInfo = hasUserInfo || !userInfo.text().empty();
  return parts;
}

}  // namespace

std::optional<std::wstring> PortalPageAddress(std::wstring_view address, std::wstring_view domain) {
  if (address.empty() || core::HasForbiddenAddressCharacters(address)) return std::nullopt;
  const ComPtr<IUri> uri = Parse(address);
  if (!uri) return std::nullopt;
  const std::optional<ParsedParts> parts = PartsOf(uri.get());
  if (!parts || !core::IsPortalPage(parts->View(), domain)) return std::nullopt;
  UniqueBstr absolute;
  if (FAILED(uri->GetAbsoluteUri(absolute.put()))) return std::nullopt;
  std::wstring rebuilt = absolute.text();
  if (rebuilt.empty() || core::HasForbiddenAddressCharacters(std::wstring_view(rebuilt))) return std::nullopt;
  return rebuilt;
}

core::NewWindowTarget NewWindowTargetFor(std::wstring_view address, std::wstring_view domain) {
  const ComPtr<IUri> uri = Parse(address);
  const std::optional<ParsedParts> parts = uri ? PartsOf(uri.get()) : std::nullopt;
  return core::NewWindowTargetFor(address, parts ? parts->View() : core::AddressParts<wchar_t>{}, domain);
}

bool IsWebAddress(std::wstring_view address) {
  const ComPtr<IUri> uri = Parse(address);
  return uri && core::IsWebScheme(std::wstring_view(SchemeOf(uri.get())));
}

}  // namespace sljy::win::platform
