// The game start by key: an executable named sljy-KEY asks the portal's login-address service for a
// login address at start-up and opens it in the game window.
#pragma once

#include <optional>
#include <string>

namespace linux {

class ProgramPeer;

// GET over libsoup with the Windows build's headers, time-outs (15 s per step) and body limit (1 MiB);
// no redirect is followed, a status outside 200-299 fails. Throws std::runtime_error with the reason.
std::string HttpGet(const std::string& address);

// The login address the service answers for the key in the executable's file name (between its first
// "-" and its first "." or its end), or nothing
// (no key, no usable reply, or an address that is not a page of the portal). Throws what HttpGet
// throws.
std::optional<std::string> AskLoginAddress(const std::string& executableFileName);

// What the player is told when a start by key cannot get its login address (the reason goes to
// standard error).
inline constexpr char kLoginFailedMessage[] = "無法取得遊戲的登入位址，請檢查網路連線後再試。";

// Whether the executable's file name carries a login key (then the start asks the service).
bool CarriesLoginKey(const std::string& executableFileName);

// The start-up step: the game window with the login address, when there is one.
void StartGameByKey(ProgramPeer& program, const std::string& executableFileName);

}  // namespace linux
