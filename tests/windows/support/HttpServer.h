// A small HTTP/1.1 server on 127.0.0.1 for tests: answers from a table the test sets and records
// every request it reads.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sljy::win::test_support {

struct HttpRequest {
  std::string method;
  std::string target;                                        // as sent: path and query
  std::string version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;                                          // Content-Length bytes
  std::chrono::steady_clock::time_point received;            // when the request was read in full

  std::string Path() const;  // the target without its query
  // The first header of that name, compared without case; empty when absent.
  std::string Header(const std::string& name) const;
};

struct HttpResponse {
  enum class Behaviour {
    Answer,
    Stall,  // read the request, never answer; the connection stays open until the server stops
    Close,  // read the request and close the connection without a word
  };

  int status = 200;
  std::string reason = "OK";
  // Content-Length is added unless one is given here.
  std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "text/html; charset=utf-8"}};
  std::string body = "<html><head><title>test page</title></head><body>test page</body></html>";
  std::chrono::milliseconds delay{0};  // before answering
  Behaviour behaviour = Behaviour::Answer;
};

class HttpServer {
 public:
  // Listens on 127.0.0.1 on the given port (the portal's port 80 inside the tests' own network namespace), or
  // on one the system chooses. Throws std::runtime_error when it cannot.
  explicit HttpServer(unsigned short port = 0);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  // Stops at once, also while clients hold connections or answers are stalled or delayed.
  ~HttpServer();

  unsigned short Port() const noexcept;
  // "http://127.0.0.1:<port>" followed by the target, which starts with "/".
  std::wstring Url(const std::string& target) const;

  // What a request for this path (the target without its query) gets; others get the default. A
  // target with its query given here is answered before its path.
  void Set(const std::string& path, HttpResponse response);

  std::vector<HttpRequest> Requests() const;
  std::vector<HttpRequest> RequestsFor(const std::string& path) const;

  // Pumps this thread's messages until `count` requests for the path have arrived; false on timeout.
  bool WaitForRequests(const std::string& path, size_t count, std::chrono::milliseconds timeout) const;

 private:
  class Impl;  // keeps Winsock's headers, which must come before <windows.h>, out of this one
  std::unique_ptr<Impl> impl_;
};

// Pumps this thread's messages until `done` says so or the time is up; returns `done`'s last answer.
// `wake`, when given, is an event that makes it look at `done` again without waiting for a message.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                       HANDLE wake = nullptr);

// Pumps this thread's messages for the whole time.
void PumpMessagesFor(std::chrono::milliseconds duration);

}  // namespace sljy::win::test_support
