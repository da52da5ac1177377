// The game start by key: an executable named sljy-KEY asks the portal's login-address service for a
// login address at start-up and opens it in the game window.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/LoginStart.h"
#include "linux/Owners.h"

namespace sljy::gtk {

// GET over libsoup with the Windows build's headers, time-outs (15 s per step) and body limit (1 MiB);
// no redirect is followed, a status outside 200-299 fails. Throws std::runtime_error with the reason,
// also when the cancellable is cancelled.
std::string HttpGet(const std::string& address, GCancellable* cancellable = nullptr);

// The login address the service answers for the key in the executable's file name (between its first
// "-" and its first "." or its end), or nothing
// (no key, no usable reply, or an address that is not a page of the portal). Throws what HttpGet
// throws.
std::optional<std::string> AskLoginAddress(const std::string& executableFileName,
                                           GCancellable* cancellable = nullptr);

// Whether the executable's file name carries a login key (then the start asks the service).
bool CarriesLoginKey(const std::string& executableFileName);

// What the answer of a start by key does in the program.
struct LoginOutcomes {
  std::function<void(const std::string& address)> openGame;
  std::function<void()> showLauncher;  // the start waited for the answer, which had no address
  std::function<void()> end;           // the start waited for the answer, which was a failure
};

// The starts by key of a running launcher. Each request runs on a thread of GLib's pool and answers on
// the main context, so the main loop never waits for the service; a later start by key cancels an
// earlier one that has not answered, and the program's end cancels the one in flight.
class KeyedStarts {
 public:
  explicit KeyedStarts(LoginOutcomes outcomes);
  ~KeyedStarts();
  KeyedStarts(const KeyedStarts&) = delete;
  KeyedStarts& operator=(const KeyedStarts&) = delete;

  // The start's own request: the launcher stays hidden until its answer. False when the name carries
  // no key (nothing was asked).
  bool BeginForStart(const std::string& executableFileName);
  // A later start by key handed to this launcher.
  void Begin(const std::string& executableFileName);
  // The launcher was shown another way: the start's answer no longer decides whether it shows.
  void LauncherShown() noexcept { requests_.LauncherShown(); }

 private:
  struct Pending {
    GObjectPtr<GCancellable> cancellable;
    void Cancel() noexcept { g_cancellable_cancel(cancellable.get()); }
  };
  struct Job;
  struct Answer;
  using Requests = core::LoginRequests<Pending>;

  Pending Start(const std::string& executableFileName, Requests::Ticket ticket);
  static void Fetch(GTask* task, gpointer source, gpointer data, GCancellable* cancellable) noexcept;
  static void Answered(GObject* source, GAsyncResult* result, gpointer data) noexcept;
  void Settle(Requests::Ticket ticket, const Answer* answer);

  LoginOutcomes outcomes_;
  Requests requests_;
  // Held weakly by every request, so an answer that comes after this object is gone finds nobody.
  std::shared_ptr<KeyedStarts*> self_;
};

}  // namespace sljy::gtk
