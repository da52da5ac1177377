// Winsock's headers must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "support/HttpServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "windows/platform/Handles.h"

namespace sljy::win::test_support {

namespace {

// Compared before each receive while the blank line is still missing, so the buffer can pass
// 1048576 bytes by one read of up to 8192.
constexpr size_t kMaxHeaderBytes = 1 << 20;

// Owns one socket and closes it once. Declaring the moves leaves the class without copies, so two
// owners cannot close the same socket.
class UniqueSocket {
 public:
  UniqueSocket() noexcept = default;
  explicit UniqueSocket(SOCKET socket) noexcept : socket_(socket) {}
  UniqueSocket(UniqueSocket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
  // The old socket goes to the other object and is closed by its destructor; with a temporary on
  // the right, that is at the end of the statement.
  UniqueSocket& operator=(UniqueSocket&& other) noexcept {
    std::swap(socket_, other.socket_);
    return *this;
  }
  ~UniqueSocket() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
  }
  SOCKET get() const noexcept { return socket_; }
  explicit operator bool() const noexcept { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    // A constructor that throws gets no destructor call, so WSACleanup runs only after a
    // successful start.
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  ~WinsockSession() { ::WSACleanup(); }
};

bool SameText(const std::string& a, const std::string& b) {
  // The form with both ends also compares lengths, so a mere prefix does not match. The casts
  // matter because tolower is undefined for negative values other than EOF.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Parses "METHOD target VERSION" and the header lines; false when the request line is malformed.
bool ParseHead(const std::string& head, HttpRequest& request) {
  // The head comes without its closing blank line, so its last line has no line break. The search
  // then gives npos, which takes the rest of the text and ends the loop below.
  size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const size_t firstSpace = requestLine.find(' ');
  // With no first space, npos + 1 wraps to 0 and this search may find nothing of use; the check
  // below still refuses the line.
  const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
  // 4, "/a?b=1".
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  request.version = requestLine.substr(secondSpace + 1);
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line =
        head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return true;
}

std::string Compose(const HttpResponse& response, bool withBody) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  bool hasLength = false;
  for (const auto& [name, value] : response.headers) {
    text += name + ": " + value + "\r\n";
    hasLength = hasLength || SameText(name, "Content-Length");
  }
  // Added even when the body is left out, so the answer to HEAD tells the same length as the
  // answer to GET.
  if (!hasLength) text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  text += "\r\n";
  if (withBody) text += response.body;
  return text;
}

// A "Connection: close" in the response decides first. After that HTTP/1.0 closes unless the
// client sent keep-alive, and other versions stay open unless it sent close.
bool WantsClose(const HttpRequest& request, const HttpResponse& response) {
  for (const auto& [name, value] : response.headers)
    if (SameText(name, "Connection") && SameText(value, "close")) return true;
  const std::string connection = request.Header("Connection");
  if (request.version == "HTTP/1.0") return !SameText(connection, "keep-alive");
  return SameText(connection, "close");
}

// One client connection, non-blocking, with an event for its reads and writes; every wait also
// ends when the server stops.
class Connection {
 public:
  Connection(UniqueSocket socket, HANDLE stop)
      : socket_(std::move(socket)), event_(::WSACreateEvent()), stop_(stop) {
    // WSAEventSelect also makes the socket non-blocking, which Send and Receive rely on, and
    // replaces the event selection an accepted socket inherits from the listener. On failure the
    // socket is dropped, so the object tests false and Serve ends without reading.
    if (!event_ || ::WSAEventSelect(socket_.get(), event_.get(), FD_READ | FD_WRITE | FD_CLOSE) != 0)
      socket_ = UniqueSocket();
  }

  // The next request; false when the client closed, an error occurred or the server stops.
  bool Read(HttpRequest& request) {
    size_t headEnd;
    // An earlier receive may have brought this request along with the last one, so the buffer is
    // searched before more is read.
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (pending_.size() > kMaxHeaderBytes || !Receive()) return false;
    }
    // Serve passes the same object each time; without this the headers of the last request would
    // stay in it.
    request = HttpRequest();
    if (!ParseHead(pending_.substr(0, headEnd), request)) return false;
    pending_.erase(0, headEnd + 4);
    const std::string length = request.Header("Content-Length");
    char* end = nullptr;
    // Without the header this gives 0 and leaves the end pointer on the terminator, so no body is
    // read. A value such as "12x" stops at the x and ends the connection.
    const size_t bodyLength = std::strtoull(length.c_str(), &end, 10);
    if (*end != '\0') return false;
    while (pending_.size() < bodyLength) {
      if (!Receive()) return false;
    }
    request.body = pending_.substr(0, bodyLength);
    // What follows the body stays for the next Read: with 8 bytes pending and a length of 5, 3
    // remain.
    pending_.erase(0, bodyLength);
    request.received = std::chrono::steady_clock::now();
    return true;
  }

  bool Send(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      // send takes an int, so the data goes out in pieces of at most 65536 bytes. It may accept
      // less than offered, and the next round starts at the first byte not taken.
      const int chunk = static_cast<int>(std::min<size_t>(data.size() - sent, 1 << 16));
      const int result = ::send(socket_.get(), data.data() + sent, chunk, 0);
      if (result > 0) {
        sent += static_cast<size_t>(result);
      } else if (::WSAGetLastError() != WSAEWOULDBLOCK || !Wait()) {
        return false;
      }
    }
    return true;
  }

  // Ends only the sending side, after the data already queued; the socket is closed when the
  // connection is destroyed.
  void FinishSending() { ::shutdown(socket_.get(), SD_SEND); }
  explicit operator bool() const noexcept { return static_cast<bool>(socket_); }

 private:
  bool Receive() {
    char buffer[8192];
    for (;;) {
      // Tried before any wait, so data already there is taken at once. A result of 0 means the
      // client has closed its side.
      const int result = ::recv(socket_.get(), buffer, sizeof buffer, 0);
      if (result > 0) {
        pending_.append(buffer, static_cast<size_t>(result));
        return true;
      }
      if (result == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK || !Wait()) return false;
    }
  }

  // Until the socket has news or the server stops; false when it stops.
  bool Wait() {
    const HANDLE handles[] = {event_.get(), stop_};
    // When both are set the lower index is reported, so a stop is noticed at the first wait
    // without socket news.
    if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) return false;
    // Reading the events also resets the event; left set, it would make each later Wait return at
    // once. The events themselves go unused because the caller simply tries its send or recv
    // again.
    WSANETWORKEVENTS events;
    ::WSAEnumNetworkEvents(socket_.get(), event_.get(), &events);
    return true;
  }

  UniqueSocket socket_;
  platform::UniqueHandleValue event_;
  // Borrowed from the server, which joins the connection threads before it closes the handle.
  HANDLE stop_;
  std::string pending_;
};

}  // namespace

std::string HttpRequest::Path() const { return target.substr(0, target.find('?')); }

std::string HttpRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (SameText(key, name)) return value;
  return {};
}

// Shared by the acceptor, one thread for each connection and the threads that use the server. The
// mutex guards responses and requests; the port is set before the acceptor starts and does not
// change after.
class HttpServer::Impl {
 public:
  explicit Impl(unsigned short wantedPort);
  ~Impl();

  unsigned short port = 0;
  platform::UniqueHandleValue arrived;  // auto reset: a request was recorded

  mutable std::mutex mutex;
  std::map<std::string, HttpResponse> responses;
  std::vector<HttpRequest> requests;

 private:
  void AcceptLoop();
  void Serve(UniqueSocket client);
  HttpResponse ResponseFor(const HttpRequest& request) const;
  void Record(const HttpRequest& request);

  // Members are built in this order and destroyed in reverse, so Winsock is started before the
  // listener's socket exists and cleaned up after it is closed.
  WinsockSession winsock_;
  platform::UniqueHandleValue stop_;  // manual reset: set once, wakes every thread
  UniqueSocket listener_;
  platform::UniqueHandleValue accepting_;  // the listener's FD_ACCEPT event
  // A thread whose connection has ended stays here until the destructor joins it.
  std::vector<std::thread> connections_;   // only the acceptor adds to it
  std::thread acceptor_;
};

HttpServer::Impl::Impl(unsigned short wantedPort)
    : arrived(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      listener_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)),
      accepting_(::WSACreateEvent()) {
  if (!stop_ || !arrived || !listener_ || !accepting_) throw std::runtime_error("no socket or event");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below then reads back the port it picked.
  address.sin_port = ::htons(wantedPort);
  int length = sizeof address;
  if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_.get(), SOMAXCONN) != 0 ||
      ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::WSAEventSelect(listener_.get(), accepting_.get(), FD_ACCEPT) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port = ::ntohs(address.sin_port);
  // Started last, when all it uses is ready. A throw before this point leaves no thread to join.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpServer::Impl::~Impl() {
  ::SetEvent(stop_.get());
  // The acceptor goes first because it adds to connections_; once it has ended, the list can be
  // walked without a lock.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
}

HttpResponse HttpServer::Impl::ResponseFor(const HttpRequest& request) const {
  // The answer is returned as a copy, so the lock is not held while it is delayed or sent, and Set
  // can replace the entry meanwhile.
  std::lock_guard lock(mutex);
  auto found = responses.find(request.target);
  if (found == responses.end()) found = responses.find(request.Path());
  return found == responses.end() ? HttpResponse() : found->second;
}

void HttpServer::Impl::Record(const HttpRequest& request) {
  {
    // The lock ends before the event is set, so a woken waiter finds the request in the list and
    // need not wait for this thread to let go.
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  ::SetEvent(arrived.get());
}

void HttpServer::Impl::AcceptLoop() {
  const HANDLE handles[] = {accepting_.get(), stop_.get()};
  while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) {
    WSANETWORKEVENTS events;
    ::WSAEnumNetworkEvents(listener_.get(), accepting_.get(), &events);
    // One event can stand for several clients, so all that are waiting are accepted. The listener
    // is non-blocking, and accept fails when none is left.
    for (;;) {
      UniqueSocket client(::accept(listener_.get(), nullptr, nullptr));
      if (!client) break;
      // The lambda is mutable so that the socket it holds can be moved on into Serve.
      connections_.emplace_back([this, socket = std::move(client)]() mutable { Serve(std::move(socket)); });
    }
  }
}

void HttpServer::Impl::Serve(UniqueSocket client) {
  Connection connection(std::move(client), stop_.get());
  HttpRequest request;
  while (connection && connection.Read(request)) {
    // Recorded before the behaviour is looked at, so stalled and closed requests are seen by the
    // test too.
    Record(request);
    const HttpResponse response = ResponseFor(request);
    switch (response.behaviour) {
      case HttpResponse::Behaviour::Stall:
        ::WaitForSingleObject(stop_.get(), INFINITE);
        return;
      case HttpResponse::Behaviour::Close:
        return;
      case HttpResponse::Behaviour::Answer:
        break;
    }
    // The delay is a wait on the stop event, so the destructor does not have to sit it out.
    if (response.delay.count() > 0 &&
        ::WaitForSingleObject(stop_.get(), static_cast<DWORD>(response.delay.count())) == WAIT_OBJECT_0)
      return;
    if (!connection.Send(Compose(response, request.method != "HEAD"))) return;
    if (WantsClose(request, response)) {
      connection.FinishSending();
      return;
    }
  }
}

HttpServer::HttpServer(unsigned short port) : impl_(std::make_unique<Impl>(port)) {}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::Port() const noexcept { return impl_->port; }

std::wstring HttpServer::Url(const std::string& target) const {
  // Each char is widened by itself, which is right for ASCII targets.
  return L"http://127.0.0.1:" + std::to_wstring(impl_->port) + std::wstring(target.begin(), target.end());
}

void HttpServer::Set(const std::string& path, HttpResponse response) {
  std::lock_guard lock(impl_->mutex);
  impl_->responses[path] = std::move(response);
}

std::vector<HttpRequest> HttpServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<HttpRequest> HttpServer::RequestsFor(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<HttpRequest> found;
  for (const HttpRequest& request : impl_->requests)
    if (request.Path() == path) found.push_back(request);
  return found;
}

bool HttpServer::WaitForRequests(const std::string& path, size_t count,
                                 std::chrono::milliseconds timeout) const {
  // Counts from the server's start, so requests that came before the call count too. As the whole
  // list is looked at each time, one wake can stand for several requests.
  return PumpMessagesUntil([&] { return RequestsFor(path).size() >= count; }, timeout, impl_->arrived.get());
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, HANDLE wake) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Messages are handled before each look at done, since they may be what makes it true.
  // MWMO_INPUTAVAILABLE makes the wait below end also for input that was seen earlier but is still
  // in the queue.
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so with 0.4 ms left this is 0 and the loop ends after one last
    // look.
    if (left.count() <= 0) return done();
    ::MsgWaitForMultipleObjectsEx(wake ? 1 : 0, wake ? &wake : nullptr, static_cast<DWORD>(left.count()),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void PumpMessagesFor(std::chrono::milliseconds duration) {
  // A condition that is never true keeps the loop going until the deadline, and the false it
  // returns means nothing here.
  PumpMessagesUntil([] { return false; }, duration);
}

}  // namespace sljy::win::test_support
