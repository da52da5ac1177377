/*
 * Fetches a web address with one blocking GET and reports a failed request as a platform::Error
 * with readable text. HttpGet splits the address, opens session, connection and request, sets the
 * limits before sending, checks the status and then gathers the body. BackgroundHttpGet runs the
 * same call on a detached thread. Caller and thread share one State: the outcome is stored under
 * its mutex first and the window message posted after, so a handler that calls Result finds the
 * request ended.
 */
#include "windows/platform/HttpClient.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "windows/platform/Handles.h"
#include "windows/platform/Error.h"

namespace sljy::win::platform {

namespace {

inline void CloseInternetHandle(HINTERNET h) noexcept { ::WinHttpCloseHandle(h); }
using UniqueInternet = UniqueHandle<HINTERNET, CloseInternetHandle>;

// The headers are ASCII: widened character by character.
std::wstring Widened(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

const wchar_t* Describe(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return L"cannot reach the server: connection refused";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return L"cannot reach the server: its name does not resolve";
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // what Wine's WinHTTP reports for a read that timed out
      return L"time-out: the server did not answer in time";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return L"the connection to the server broke off";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return L"the server's answer is not HTTP";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return L"the secure connection failed";
    default:
      return L"the request failed";
  }
}

// The default argument is evaluated in the caller, so the error code is taken before building the
// text or closing handles during unwinding can change it.
[[noreturn]] void ThrowLastError(DWORD error = ::GetLastError()) {
  throw platform::Error(std::wstring(Describe(error)) + L" (WinHTTP error " + std::to_wstring(error) + L")");
}

// The answer's first line as it came, e.g. "HTTP/1.1 404 Not Found".
std::wstring StatusLine(HINTERNET request, DWORD status) {
  DWORD bytes = 0;
  ::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr,
                        &bytes, WINHTTP_NO_HEADER_INDEX);
  // The first query has no buffer and only yields the size in bytes; if it yields none, or the
  // second query fails, the bare status number stands in.
  std::wstring head(bytes / sizeof(wchar_t), L'\0');
  if (head.empty() ||
      !::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                             head.data(), &bytes, WINHTTP_NO_HEADER_INDEX))
    return L"HTTP status " + std::to_wstring(status);
  return head.substr(0, head.find(L"\r\n"));
}

}  // namespace

std::string HttpGet(const std::wstring& url, const HttpGetOptions& options) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // With null pointers and lengths of -1, WinHttpCrackUrl copies nothing and points each part into
  // url itself. The parts have no closing zero, so they are used with their lengths.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
      parts.dwHostNameLength == 0)
    throw platform::Error(L"not an http:// or https:// address: " + url);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  // The path and the query follow each other in the address; a fragment is never sent.
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength + parts.dwExtraInfoLength);
  // Without a '#' find gives npos and min keeps the full length. "/a?b=1#top" has it at index 6
  // and is cut to "/a?b=1".
  target.resize(std::min(target.size(), target.find(L'#')));
  if (target.empty()) target = L"/";

  // The three handles are closed in reverse order of declaration: request, connection, session.
  const UniqueInternet session(::WinHttpOpen(Widened(core::kLoginUserAgent).c_str(),
                                             WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session || !::WinHttpSetTimeouts(session.get(), options.resolveTimeout, options.connectTimeout,
                                        options.sendTimeout, options.receiveTimeout))
    ThrowLastError();
  const UniqueInternet connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) ThrowLastError();
  const UniqueInternet request(::WinHttpOpenRequest(
      connection.get(), L"GET", target.c_str(), nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!request) ThrowLastError();
  // With redirects off, a 302 comes back as the answer and fails the status check below. The high
  // logon level keeps Windows from sending the user's credentials by itself.
  DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
  DWORD logon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
  // The wait for the whole head has a limit of its own, 90 s unless set.
  DWORD headTimeout = static_cast<DWORD>(options.receiveTimeout);
  if (!::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled) ||
      !::WinHttpSetOption(request.get(), WINHTTP_OPTION_AUTOLOGON_POLICY, &logon, sizeof logon) ||
      !::WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headTimeout,
                          sizeof headTimeout))
    ThrowLastError();

  if (!::WinHttpSendRequest(request.get(), (L"Accept: " + Widened(core::kLoginAccept)).c_str(),
                            static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(request.get(), nullptr))
    ThrowLastError();

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    ThrowLastError();
  if (status < 200 || status > 299) throw platform::Error(StatusLine(request.get(), status));

  std::string body;
  char buffer[16384];
  // Each read has its own limit; a body that trickles in must still end in bounded time.
  const auto deadline =
      std::chrono::steady_clock::now() + 2 * std::chrono::milliseconds(options.receiveTimeout);
  for (;;) {
    DWORD read = 0;
    if (!::WinHttpReadData(request.get(), buffer, sizeof buffer, &read)) ThrowLastError();
    // A read of zero bytes ends the body and is checked before the deadline, so a complete reply
    // is still returned late. With a receiveTimeout of 5000 the deadline is 10 s after the head.
    if (read == 0) return body;
    if (std::chrono::steady_clock::now() > deadline)
      throw platform::Error(L"time-out: the reply took too long to arrive");
    // body never exceeds the limit, so the subtraction cannot wrap. With a limit of 100 and 90
    // bytes held, a read of 10 is kept and one of 11 throws.
    if (read > kHttpMaxBody - body.size()) throw platform::Error(L"reply too large (more than 1 MiB)");
    body.append(buffer, read);
  }
}

// Start fills the first five fields before the thread exists, and they stay unchanged afterwards.
// The mutex guards ended, body and error; cancelled is atomic because Cancel sets it without the
// lock.
struct BackgroundHttpGet::State {
  std::wstring url;
  HttpGetOptions options;
  HWND window = nullptr;
  UINT message = 0;
  WPARAM tag = 0;
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  bool ended = false;
  std::string body;
  std::optional<std::wstring> error;

  void Run() {
    std::string reply;
    std::optional<std::wstring> failure;
    // platform::Error derives from std::exception, so its handler has to come first or its message
    // would be lost.
    try {
      reply = HttpGet(url, options);
    } catch (const platform::Error& e) {
      failure = e.Message();
    } catch (const std::exception&) {
      failure = L"the request failed";
    }
    {
      const std::lock_guard lock(mutex);
      body = std::move(reply);
      error = std::move(failure);
      ended = true;
    }
    // Fails harmlessly when the window is gone.
    if (!cancelled.load()) ::PostMessageW(window, message, tag, 0);
  }
};

BackgroundHttpGet BackgroundHttpGet::Start(std::wstring url, HWND window, UINT message, WPARAM tag,
                                           const HttpGetOptions& options) {
  auto state = std::make_shared<State>();
  state->url = std::move(url);
  state->options = options;
  state->window = window;
  state->message = message;
  state->tag = tag;
  // The thread holds the state as long as it runs; nothing leaves it but the message.
  std::thread([state]() noexcept {
    // An exception leaving this noexcept function would end the process. If Run throws, ended
    // stays false and no message is posted.
    try {
      state->Run();
    } catch (...) {
      // Out of memory even for the error's text: no answer to hand over.
    }
  }).detach();
  return BackgroundHttpGet(std::move(state));
}

// Only sets a flag that Run reads before posting; a request under way goes on. A moved-from object
// has no state, hence the test.
void BackgroundHttpGet::Cancel() noexcept {
  if (state_) state_->cancelled.store(true);
}

// Returns a copy, so it can be called again; a stored failure is thrown afresh on the caller's
// thread.
std::string BackgroundHttpGet::Result() const {
  const std::lock_guard lock(state_->mutex);
  if (!state_->ended) throw platform::Error(L"the request has not ended");
  if (state_->error) throw platform::Error(*state_->error);
  return state_->body;
}

}  // namespace sljy::win::platform
