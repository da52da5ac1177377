// Web addresses read by urlmon's parser (CreateUri), the one the browser control itself uses, so
// that what is checked is what the browser will open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/PageWindows.h"

namespace sljy::win::platform {

// The address as the parser re-builds it when it is an http or https page on the domain or a host
// below it, with no user information and none of the characters that Windows reads as path
// separators or drops; nothing for anything else, and for what the parser refuses.
std::optional<std::wstring> PortalPageAddress(std::wstring_view address, std::wstring_view domain);

// Where a window a page asks for with this address goes, by the parser's reading of it.
core::NewWindowTarget NewWindowTargetFor(std::wstring_view address, std::wstring_view domain);

// Whether the parser reads the address as an http or https one, whatever its host.
bool IsWebAddress(std::wstring_view address);

}  // namespace sljy::win::platform
