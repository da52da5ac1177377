#include "linux/LoginService.h"

#include <libsoup/soup.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "core/LoginKey.h"
#include "core/LoginRequest.h"
#include "core/LoginStart.h"
#include "core/Texts.h"
#include "linux/Dialogs.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "linux/Text.h"

namespace sljy::gtk {

namespace {

constexpr guint kTimeoutSeconds = static_cast<guint>(core::kLoginTimeout.count());

[[noreturn]] void Fail(GError* error) {
  const GErrorPtr owned(error);
  throw std::runtime_error(error ? error->message : "the request failed");
}

}  // namespace

std::string HttpGet(const std::string& address, GCancellable* cancellable) {
  GObjectPtr<SoupSession> session(soup_session_new_with_options("timeout", kTimeoutSeconds, "idle-timeout",
                                                                kTimeoutSeconds, "user-agent",
                                                                core::kLoginUserAgent, nullptr));
  soup_session_set_proxy_resolver(session.get(), nullptr);  // straight to the portal, as on Windows
  GObjectPtr<SoupMessage> message(soup_message_new("GET", address.c_str()));
  if (!message) throw std::runtime_error("not an http:// or https:// address: " + address);
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  soup_message_headers_replace(soup_message_get_request_headers(message.get()), "Accept", core::kLoginAccept);
  GError* error = nullptr;
  GObjectPtr<GInputStream> body(soup_session_send(session.get(), message.get(), cancellable, &error));
  if (!body) Fail(error);
  const guint status = soup_message_get_status(message.get());
  if (status < 200 || status > 299) {
    const char* reason = soup_message_get_reason_phrase(message.get());
    throw std::runtime_error("HTTP " + std::to_string(status) +
                             (reason && *reason ? std::string(" ") + reason : ""));
  }
  // Each read has its own limit; a body that trickles in must still end in bounded time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * kTimeoutSeconds);
  std::string text;
  char buffer[16384];
  for (;;) {
    const gssize read = g_input_stream_read(body.get(), buffer, sizeof buffer, cancellable, &error);
    if (read < 0) Fail(error);
    if (read == 0) break;
    if (static_cast<std::size_t>(read) > core::kLoginMaxBody - text.size())
      throw std::runtime_error("reply too large (more than 1 MiB)");
    text.append(buffer, static_cast<std::size_t>(read));
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("time-out: the reply took too long to arrive");
  }
  g_input_stream_close(body.get(), nullptr, nullptr);
  return text;
}

namespace {

std::wstring KeyedName(const std::string& executableFileName) {
  // Linux programs carry no extension: "sljy-KEY" is read as "sljy-KEY.exe" is on Windows, the key
  // running to the end of the name. A name with a dot keeps the Windows rule.
  std::wstring name = FromUtf8(executableFileName);
  if (name.find(L'.') == std::wstring::npos) name += L'.';
  return name;
}

}  // namespace

bool CarriesLoginKey(const std::string& executableFileName) {
  return core::LoginKeyFromFileName(KeyedName(executableFileName)).has_value();
}

std::optional<std::string> AskLoginAddress(const std::string& executableFileName, GCancellable* cancellable) {
  return core::LoginAddressByKey(
      KeyedName(executableFileName), FromUtf8(Portal().loginApi),
      [cancellable](const std::wstring& request) { return HttpGet(ToUtf8(request), cancellable); },
      [](std::string url) -> std::optional<std::string> {
        // UTF-8 stands for the ANSI code page here.
        if (url.starts_with("\xEF\xBB\xBF")) url.erase(0, 3);  // a byte-order mark is dropped
        if (url.empty() || !g_utf8_validate(url.data(), static_cast<gssize>(url.size()), nullptr))
          return std::nullopt;
        if (!IsPortalPage(url)) return std::nullopt;
        return url;
      });
}

// What the worker thread is given; it reads only the name.
struct KeyedStarts::Job {
  std::string executableFileName;
  Requests::Ticket ticket = 0;
  std::weak_ptr<KeyedStarts*> owner;  // touched on the main context only
};

struct KeyedStarts::Answer {
  std::optional<std::string> address;
  bool failed = false;
  std::string reason;
};

KeyedStarts::KeyedStarts(LoginOutcomes outcomes)
    : outcomes_(std::move(outcomes)), self_(std::make_shared<KeyedStarts*>(this)) {}

KeyedStarts::~KeyedStarts() {
  *self_ = nullptr;
  requests_.Cancel();
}

bool KeyedStarts::BeginForStart(const std::string& executableFileName) {
  if (!CarriesLoginKey(executableFileName)) return false;
  requests_.BeginForStart([&](Requests::Ticket ticket) { return Start(executableFileName, ticket); });
  return true;
}

void KeyedStarts::Begin(const std::string& executableFileName) {
  if (!CarriesLoginKey(executableFileName)) return;
  requests_.Begin([&](Requests::Ticket ticket) { return Start(executableFileName, ticket); });
}

KeyedStarts::Pending KeyedStarts::Start(const std::string& executableFileName, Requests::Ticket ticket) {
  Pending pending{GObjectPtr<GCancellable>(g_cancellable_new())};
  auto job = std::make_unique<Job>(Job{executableFileName, ticket, self_});
  // The answer comes back on this thread's context: the main loop's.
  GObjectPtr<GTask> task(g_task_new(nullptr, pending.cancellable.get(), &KeyedStarts::Answered, nullptr));
  g_task_set_task_data(task.get(), job.release(), [](gpointer data) { delete static_cast<Job*>(data); });
  g_task_run_in_thread(task.get(), &KeyedStarts::Fetch);
  return pending;
}

void KeyedStarts::Fetch(GTask* task, gpointer, gpointer data, GCancellable* cancellable) noexcept {
  const auto* job = static_cast<const Job*>(data);
  auto* answer = new (std::nothrow) Answer;
  if (!answer) return g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "out of memory");
  try {
    answer->address = AskLoginAddress(job->executableFileName, cancellable);
  } catch (const std::exception& e) {
    answer->failed = true;
    try {
      answer->reason = e.what();
    } catch (...) {
      // The reason is only for standard error.
    }
  } catch (...) {
    answer->failed = true;
  }
  g_task_return_pointer(task, answer, [](gpointer p) { delete static_cast<Answer*>(p); });
}

void KeyedStarts::Answered(GObject*, GAsyncResult* result, gpointer) noexcept {
  GTask* task = G_TASK(result);
  const auto* job = static_cast<const Job*>(g_task_get_task_data(task));
  // A cancelled request answers with an error and its answer is freed with the task.
  const std::unique_ptr<Answer> answer(static_cast<Answer*>(g_task_propagate_pointer(task, nullptr)));
  const std::shared_ptr<KeyedStarts*> owner = job->owner.lock();
  if (!owner || !*owner) return;
  KeyedStarts* self = *owner;
  const Requests::Ticket ticket = job->ticket;
  RunGuarded([&] { self->Settle(ticket, answer.get()); });
}

void KeyedStarts::Settle(Requests::Ticket ticket, const Answer* answer) {
  if (!requests_.Take(ticket)) return;  // replaced by a later start, or cancelled
  const core::LoginAnswer kind = !answer || answer->failed ? core::LoginAnswer::Failed
                                 : answer->address         ? core::LoginAnswer::Address
                                                           : core::LoginAnswer::NoAddress;
  const core::LoginStep step = requests_.Answered(kind);
  switch (step) {
    case core::LoginStep::OpenGame:
      return outcomes_.openGame(*answer->address);
    case core::LoginStep::ShowLauncher:
      return outcomes_.showLauncher();
    case core::LoginStep::Nothing:
      return;
    case core::LoginStep::Report:
    case core::LoginStep::ReportAndEnd:
      // The player gets a short word, the reason goes to standard error.
      std::fprintf(stderr, "sljy: %s\n",
                   answer && !answer->reason.empty() ? answer->reason.c_str() : "the request failed");
      ShowError(core::texts::kLoginFailed.utf8);  // the reason goes to standard error
      if (step == core::LoginStep::ReportAndEnd) outcomes_.end();
      return;
  }
}

}  // namespace sljy::gtk
