// One HTTP GET through WinHTTP, bounded in time and size: what the launcher asks its portal's
// services at start-up.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct HttpGetOptions {
  // Milliseconds for each step; every one is bounded so that a silent server cannot hold start-up.
  int resolveTimeout = 15000;
  int connectTimeout = 15000;
  int sendTimeout = 15000;
  int receiveTimeout = 15000;  // for the answer's head, and again for every read of the body
};

// A reply body longer than this is a failed request.
inline constexpr std::size_t kHttpMaxBody = 1024 * 1024;

// Sends GET (HTTP/1.1, no proxy, no cookies, no credentials, redirects not followed) to an http:// or
// https:// address and returns the body of a 2xx answer as it came. Throws platform::Error saying what
// went wrong: the status line of any other answer, a redirect included ("HTTP/1.1 404 Not Found"),
// or the failure with its WinHTTP error number.
std::string HttpGet(const std::wstring& url, const HttpGetOptions& options = {});

}  // namespace platform
