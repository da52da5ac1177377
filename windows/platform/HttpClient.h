// One HTTP GET through WinHTTP, bounded in time and size: what the launcher asks its portal's
// services at start-up.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "core/LoginRequest.h"

namespace sljy::win::platform {

struct HttpGetOptions {
  // Milliseconds for each step; every one is bounded so that a silent server cannot hold start-up.
  static constexpr int kStep = static_cast<int>(std::chrono::milliseconds(core::kLoginTimeout).count());
  int resolveTimeout = kStep;
  int connectTimeout = kStep;
  int sendTimeout = kStep;
  int receiveTimeout = kStep;  // for the answer's head, and again for every read of the body
};

// A reply body longer than this is a failed request.
inline constexpr std::size_t kHttpMaxBody = core::kLoginMaxBody;

// Sends GET (HTTP/1.1, no proxy, no cookies, no credentials, redirects not followed) to an http:// or
// https:// address and returns the body of a 2xx answer as it came. Throws platform::Error saying what
// went wrong: the status line of any other answer, a redirect included ("HTTP/1.1 404 Not Found"),
// or the failure with its WinHTTP error number.
std::string HttpGet(const std::wstring& url, const HttpGetOptions& options = {});

// HttpGet on a thread of its own, so that the window thread never waits for the network. When the
// request has ended, `message` is posted to the window with `tag` as its WPARAM; the answer stays
// with this object, shared with the thread, so a message that never arrives (the window is gone)
// loses nothing and leaks nothing. Nothing waits for the thread: the process may end while a
// request hangs, which then ends with the process (at the latest at HttpGet's time-outs).
class BackgroundHttpGet {
 public:
  // Throws std::system_error when no thread can be started.
  static BackgroundHttpGet Start(std::wstring url, HWND window, UINT message, WPARAM tag,
                                 const HttpGetOptions& options = {});
  // The request's message is no longer posted; its answer, should it end anyway, is dropped.
  void Cancel() noexcept;
  // Once its message has arrived: the reply's body, or platform::Error as HttpGet throws it.
  std::string Result() const;

 private:
  struct State;
  explicit BackgroundHttpGet(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace sljy::win::platform
