// The start by key, as both shells run it: the key in the executable's file name, the request to the
// login-address service, its reply, and the shell's own check that the address is a page of the portal.
// The shells give the HTTP call and the address parser; their errors reach the shell's own reporting.
// The request runs off the window thread; LoginRequests decides which answer still counts and what the
// player sees when it comes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/LoginKey.h"
#include "core/LoginReply.h"

namespace sljy::core {

// portalPage(url) answers the address to open when the reply's url (raw bytes) is a page of the
// portal, or nothing. A reply without code 1 and a url opens nothing.
template <typename PortalPage>
auto LoginAddressFromReply(std::string text, PortalPage&& portalPage) -> decltype(portalPage(std::string())) {
  // Read as text, the reply ends at its first zero byte.
  if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  const core::LoginReply reply = core::ReadLoginReply(text);
  if (reply.code != 1 || !reply.url) return std::nullopt;
  // The reply may come from anyone on the network path: only a page on the portal's own hosts opens.
  return portalPage(*reply.url);
}

// get(requestAddress) answers the reply's text in the ANSI code page (UTF-8 on Linux) or throws.
// Without a key no request is made.
template <typename Get, typename PortalPage>
auto LoginAddressByKey(std::wstring_view executableFileName, std::wstring_view apiPrefix, Get&& get,
                       PortalPage&& portalPage) -> decltype(portalPage(std::string())) {
  const std::optional<std::wstring> key = core::LoginKeyFromFileName(executableFileName);
  if (!key) return std::nullopt;
  return LoginAddressFromReply(get(core::LoginRequestAddress(apiPrefix, *key)), portalPage);
}

// How a login request ended.
enum class LoginAnswer {
  Address,    // a page of the portal to open in the game window
  NoAddress,  // a reply without a usable address
  Failed,     // no reply: the player is told why
};

// What the shell does with the answer that counts.
enum class LoginStep {
  OpenGame,       // hand the address to the game window
  ShowLauncher,   // the start waited for this answer: the launcher shows as a plain start's would
  Nothing,        // a later start's reply without an address changes nothing
  Report,         // tell the player why
  ReportAndEnd,   // the start waited for this answer: tell the player, then the program ends
};

// The login requests of one program: at most one in flight, a later start by key taking the place of
// an earlier one that has not answered (the earlier is cancelled, and its answer, should it come
// anyway, is dropped). Pending is the shell's hold on a running request; its Cancel() asks the
// request to stop and must not throw. Used on the window thread only.
template <typename Pending>
class LoginRequests {
 public:
  using Ticket = std::uint64_t;

  LoginRequests() = default;
  LoginRequests(const LoginRequests&) = delete;
  LoginRequests& operator=(const LoginRequests&) = delete;
  ~LoginRequests() { Cancel(); }

  // Starts a request through start(ticket), which answers its Pending; the answer is expected back
  // with that ticket. The request in flight, if any, is cancelled once the new one has started; a
  // start that throws leaves everything as it was.
  template <typename Start>
  void Begin(Start&& start) {
    const Ticket ticket = next_ + 1;
    Pending pending = start(ticket);
    next_ = ticket;
    if (current_) current_->second.Cancel();
    current_.emplace(ticket, std::move(pending));
  }

  // The start's own request: the launcher stays hidden until an answer says what the player sees.
  template <typename Start>
  void BeginForStart(Start&& start) {
    Begin(std::forward<Start>(start));
    launcherHeld_ = true;
  }

  // The launcher was shown another way (a plain second start, the way back from a game): no answer
  // holds it any more.
  void LauncherShown() noexcept { launcherHeld_ = false; }
  bool LauncherHeld() const noexcept { return launcherHeld_; }
  bool InFlight() const noexcept { return current_.has_value(); }

  // The request that answered under this ticket, when it is the one in flight (it is then over);
  // nothing for a request that was replaced or cancelled, or an answer already taken.
  std::optional<Pending> Take(Ticket ticket) {
    if (!current_ || current_->first != ticket) return std::nullopt;
    std::optional<Pending> taken(std::move(current_->second));
    current_.reset();
    return taken;
  }

  // What the answer of the request just taken leads to. Any answer settles what the player sees.
  LoginStep Answered(LoginAnswer answer) noexcept {
    const bool held = std::exchange(launcherHeld_, false);
    switch (answer) {
      case LoginAnswer::Address:
        return LoginStep::OpenGame;
      case LoginAnswer::NoAddress:
        return held ? LoginStep::ShowLauncher : LoginStep::Nothing;
      case LoginAnswer::Failed:
        return held ? LoginStep::ReportAndEnd : LoginStep::Report;
    }
    return LoginStep::Nothing;
  }

  // Cancels the request in flight (the program ends); its answer is dropped.
  void Cancel() noexcept {
    if (current_) current_->second.Cancel();
    current_.reset();
  }

 private:
  std::optional<std::pair<Ticket, Pending>> current_;
  Ticket next_ = 0;
  bool launcherHeld_ = false;
};

}  // namespace sljy::core
