// Windows a page asks for (window.open, a link or a form with a target): where each goes, and where a
// window of the program that shows one stands. Both shells decide alike; each fills in the address's
// parts from its own parser (the one its browser uses), as for the portal rules.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/Placement.h"
#include "core/PortalRules.h"

namespace sljy::core {

enum class NewWindowTarget {
  ProgramWindow,   // a window of the program that shares the opener's session
  DefaultBrowser,  // the user's default browser, as the title bar's buttons open pages
  Refuse,
};

namespace detail {

template <typename Char>
constexpr bool IsBlankPage(std::basic_string_view<Char> address) noexcept {
  constexpr Char blank[] = {'a', 'b', 'o', 'u', 't', ':', 'b', 'l', 'a', 'n', 'k', 0};
  return EqualsAsciiNoCase(address, std::basic_string_view<Char>(blank));
}

}  // namespace detail

// The portal's pages (payment, events, service: those that need the player's login) and the blank
// page a script fills or sends on (window.open() with no address is one) open in a window of the
// program; a web page of any other host goes to the default browser; anything else (script, file, data
// and other about: addresses, custom schemes, an address the parser refused) is refused. `parts` are
// the parser's reading of `address`, empty where it refused it.
template <typename Char>
constexpr NewWindowTarget NewWindowTargetFor(std::basic_string_view<Char> address,
                                             const AddressParts<Char>& parts,
                                             std::basic_string_view<Char> domain) noexcept {
  if (address.empty() || detail::IsBlankPage(address)) return NewWindowTarget::ProgramWindow;
  // Such an address is no page the portal sends, nor one to hand to another program's command line.
  if (HasForbiddenAddressCharacters(address)) return NewWindowTarget::Refuse;
  if (IsPortalPage(parts, domain)) return NewWindowTarget::ProgramWindow;
  if (IsWebScheme(parts.scheme) && !parts.host.empty()) return NewWindowTarget::DefaultBrowser;
  return NewWindowTarget::Refuse;
}

// A page's window without a size of its own (or with nonsense: zero, negative) gets this one; one
// smaller than the least a browser allows gets that.
inline constexpr int kPageWindowWidth = 1000;
inline constexpr int kPageWindowHeight = 700;
inline constexpr int kPageWindowLeast = 100;

// Where a page's window stands: the size the page asked for (0 where it gave none), no larger than
// the work area, centred on it. The page's own position is not taken: the window shows beside the
// game, on its monitor.
constexpr Bounds PageWindowPlacement(const Rect& workArea, int requestedWidth, int requestedHeight) noexcept {
  const auto fit = [](int requested, int fallback, int room) {
    const int wanted = requested > 0 ? std::max(requested, kPageWindowLeast) : fallback;
    return std::max(std::min(wanted, room), 1);
  };
  const int roomWidth = workArea.right - workArea.left;
  const int roomHeight = workArea.bottom - workArea.top;
  Bounds bounds;
  bounds.width = fit(requestedWidth, kPageWindowWidth, roomWidth);
  bounds.height = fit(requestedHeight, kPageWindowHeight, roomHeight);
  bounds.left = workArea.left + std::max(roomWidth - bounds.width, 0) / 2;
  bounds.top = workArea.top + std::max(roomHeight - bounds.height, 0) / 2;
  return bounds;
}

}  // namespace sljy::core
