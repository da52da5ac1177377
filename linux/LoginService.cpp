#include "linux/LoginService.h"

#include <libsoup/soup.h>

#include <chrono>
#include <stdexcept>

#include "core/LoginKey.h"
#include "core/LoginStart.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "linux/Peers.h"
#include "linux/Text.h"

namespace linux {

namespace {

constexpr guint kTimeoutSeconds = 15;
constexpr std::size_t kMaxBody = 1024 * 1024;
constexpr char kAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";

[[noreturn]] void Fail(GError* error) {
  const GErrorPtr owned(error);
  throw std::runtime_error(error ? error->message : "the request failed");
}

}  // namespace

std::string HttpGet(const std::string& address) {
  GObjectPtr<SoupSession> session(soup_session_new_with_options(
      "timeout", kTimeoutSeconds, "idle-timeout", kTimeoutSeconds, "user-agent", kUserAgent, nullptr));
  soup_session_set_proxy_resolver(session.get(), nullptr);  // straight to the portal, as on Windows
  GObjectPtr<SoupMessage> message(soup_message_new("GET", address.c_str()));
  if (!message) throw std::runtime_error("not an http:// or https:// address: " + address);
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  soup_message_headers_replace(soup_message_get_request_headers(message.get()), "Accept", kAccept);
  GError* error = nullptr;
  GObjectPtr<GInputStream> body(soup_session_send(session.get(), message.get(), nullptr, &error));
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
    const gssize read = g_input_stream_read(body.get(), buffer, sizeof buffer, nullptr, &error);
    if (read < 0) Fail(error);
    if (read == 0) break;
    if (static_cast<std::size_t>(read) > kMaxBody - text.size())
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

std::optional<std::string> AskLoginAddress(const std::string& executableFileName) {
  return core::LoginAddressByKey(
      KeyedName(executableFileName), FromUtf8(Portal().loginApi),
      [](const std::wstring& request) { return HttpGet(ToUtf8(request)); },
      [](std::string url) -> std::optional<std::string> {
        // UTF-8 stands for the ANSI code page here.
        if (url.starts_with("\xEF\xBB\xBF")) url.erase(0, 3);  // a byte-order mark is dropped
        if (url.empty() || !g_utf8_validate(url.data(), static_cast<gssize>(url.size()), nullptr))
          return std::nullopt;
        if (!IsPortalPage(url)) return std::nullopt;
        return url;
      });
}

void StartGameByKey(ProgramPeer& program, const std::string& executableFileName) {
  if (const auto address = AskLoginAddress(executableFileName)) program.HandOff(*address);
}

}  // namespace linux
