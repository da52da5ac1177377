// Which addresses belong to the portal. The launcher opens the login service's address and hands play
// navigations to the game window only when they stay on the portal's own hosts. Parsing is left to the
// platform's URL parser (the one its browser uses); these rules decide on the parts it gives, so that
// every shell decides alike. Templates over the character type: the Windows shell speaks UTF-16, the
// Linux shell UTF-8.
#pragma once

#include <string_view>
#include <type_traits>

namespace sljy::core {

namespace detail {

template <typename Char>
constexpr Char AsciiLower(Char c) noexcept {
  return (c >= Char('A') && c <= Char('Z')) ? Char(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr bool EqualsAsciiNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace detail

// "http" or "https", in any letter case; nothing else is a web page to us.
template <typename Char>
constexpr bool IsWebScheme(std::basic_string_view<Char> scheme) noexcept {
  constexpr Char http[] = {'h', 't', 't', 'p', 0};
  constexpr Char https[] = {'h', 't', 't', 'p', 's', 0};
  return detail::EqualsAsciiNoCase(scheme, std::basic_string_view<Char>(http)) ||
         detail::EqualsAsciiNoCase(scheme, std::basic_string_view<Char>(https));
}

// The domain itself or a host below it, label by label: "www.brindle.example" and "brindle.example" are
// the portal's, "evil-brindle.example" and "brindle.example.evil" are not. Host names compare without
// regard to ASCII letter case; an empty host or domain matches nothing.
template <typename Char>
constexpr bool IsPortalHost(std::basic_string_view<Char> host, std::basic_string_view<Char> domain) noexcept {
  if (host.empty() || domain.empty()) return false;
  if (host.size() == domain.size()) return detail::EqualsAsciiNoCase(host, domain);
  if (host.size() < domain.size() + 2) return false;  // at least one letter and a dot in front
  const std::size_t dot = host.size() - domain.size() - 1;
  return host[dot] == Char('.') && host[dot - 1] != Char('.') &&
         detail::EqualsAsciiNoCase(host.substr(dot + 1), domain);
}

// Characters that no address the portal sends may hold: control characters (a browser drops or
// reinterprets them), spaces, and backslashes (which Windows' parsers take for path separators or UNC
// paths). An address with any of them is refused before it is parsed.
template <typename Char>
constexpr bool HasForbiddenAddressCharacters(std::basic_string_view<Char> address) noexcept {
  for (const Char c : address) {
    const auto code = static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(c));
    if (code <= 0x20 || code == 0x7F || c == Char('\\')) return true;
  }
  return false;
}

// An address's parts as the platform's parser gave them.
template <typename Char>
struct AddressParts {
  std::basic_string_view<Char> scheme;
  std::basic_string_view<Char> host;
  bool hasUserInfo = false;  // "user:password@" before the host
};

// A web page on the portal's own hosts, without user information that could disguise the host.
template <typename Char>
constexpr bool IsPortalPage(const AddressParts<Char>& parts, std::basic_string_view<Char> domain) noexcept {
  return IsWebScheme(parts.scheme) && !parts.hasUserInfo && IsPortalHost(parts.host, domain);
}

// What a navigation means: an address that carries either marker of the portal's play page is a game
// for the game window, if it is a portal page as well (IsPortalPage, by the platform's parser). An
// empty marker marks nothing.
template <typename Char>
constexpr bool CarriesPlayMarker(std::basic_string_view<Char> address,
                                 std::basic_string_view<Char> pathMarker,
                                 std::basic_string_view<Char> gameMarker) noexcept {
  const auto carries = [address](std::basic_string_view<Char> marker) {
    return !marker.empty() && address.find(marker) != std::basic_string_view<Char>::npos;
  };
  return carries(pathMarker) || carries(gameMarker);
}

}  // namespace sljy::core
