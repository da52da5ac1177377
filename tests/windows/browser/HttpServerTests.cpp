// Winsock's headers must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/HttpServer.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::HttpRequest;
using test_support::HttpResponse;
using test_support::HttpServer;

namespace {

// The tests send raw HTTP text over a loopback socket and compare the bytes that come back with
// what the server recorded. Client has two ways to read: ReadToClose suits a connection the server
// ends, while ReadResponse takes one answer from a connection that stays open and keeps any
// surplus bytes for the next call. The fixture holds Winsock open around each test body, so the
// servers and clients created there are gone before it is released.
class Client {
 public:
  explicit Client(unsigned short port) : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    address.sin_port = ::htons(port);
    // A failed connection is only recorded; a test that does not ask Connected meets it as a
    // failed Send.
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { ::closesocket(socket_); }

  bool Connected() const noexcept { return connected_; }

  bool Send(const std::string& data) {
    // A partial send counts as failure, since the server would be left waiting for the rest.
    return ::send(socket_, data.data(), static_cast<int>(data.size()), 0) == static_cast<int>(data.size());
  }

  // Everything until the server closes; nothing when it stays silent and open for `timeout`.
  std::optional<std::string> ReadToClose(std::chrono::milliseconds timeout) {
    // The timeout applies to each wait, not to the whole read, so a slow but steady answer can
    // take longer. Bytes that ReadResponse left in pending_ are not included.
    std::string all;
    while (WaitReadable(timeout)) {
      char buffer[65536];
      const int got = ::recv(socket_, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative result an error such as a reset; both end the
      // read. An empty string therefore means closed without a word, while nullopt means still
      // open, and bytes read before a timeout are dropped.
      if (got <= 0) return all;
      all.append(buffer, static_cast<size_t>(got));
    }
    return std::nullopt;
  }

  // One response, its length taken from Content-Length; nothing on timeout or close.
  std::optional<std::string> ReadResponse(std::chrono::milliseconds timeout) {
    for (;;) {
      // The buffer is searched before waiting, because an earlier recv may already have brought
      // the whole next response.
      const size_t headEnd = pending_.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const size_t at = pending_.find("Content-Length: ");
        // The name with its colon and space is 16 characters, and stoul stops at the line's end. A
        // match after the head belongs to the body and is ignored; no match is npos, which is also
        // past headEnd, so the length is 0. With headEnd 40 and a length of 5, the response is
        // complete at 40 + 4 + 5 = 49 bytes.
        const size_t length = at < headEnd ? std::stoul(pending_.substr(at + 16)) : 0;
        if (pending_.size() >= headEnd + 4 + length) {
          std::string response = pending_.substr(0, headEnd + 4 + length);
          pending_.erase(0, response.size());
          return response;
        }
      }
      char buffer[65536];
      if (!WaitReadable(timeout)) return std::nullopt;
      const int got = ::recv(socket_, buffer, sizeof buffer, 0);
      if (got <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<size_t>(got));
    }
  }

 private:
  // A closed connection also counts as readable, and the recv that follows then reports the end.
  // Winsock ignores select's first argument. The timeout is split into seconds and microseconds:
  // 1500 ms becomes 1 and 500000.
  bool WaitReadable(std::chrono::milliseconds timeout) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval wait{static_cast<long>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000 * 1000)};
    return ::select(0, &readable, nullptr, nullptr, &wait) == 1;
  }

  SOCKET socket_;
  bool connected_ = false;
  std::string pending_;
};

// The response must hold a complete head; the 4 skips the blank line's \r\n\r\n.
std::string BodyOf(const std::string& response) { return response.substr(response.find("\r\n\r\n") + 4); }

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { ::WSACleanup(); }
};

}  // namespace

TEST_F(HttpServerTest, RecordsTheRequestAndGivesTheDefaultPage) {
  HttpServer server;
  Client client(server.Port());
  ASSERT_TRUE(client.Connected());
  // Taken before sending, so the server's receive time cannot be earlier.
  const auto before = std::chrono::steady_clock::now();
  // The odd header has mixed case and spaces around its value, to be looked up in lower case and
  // returned trimmed. Content-Length matches the five bytes of hello, and Connection: close lets
  // ReadToClose finish.
  ASSERT_TRUE(client.Send(
      "POST /form?x=1 HTTP/1.1\r\nHost: here\r\nX-Mixed-Case:  spaced value \r\nContent-Length: 5\r\n"
      "Connection: close\r\n\r\nhello"));
  const auto response = client.ReadToClose(5s);
  ASSERT_TRUE(response);
  // The status line is 15 characters, 17 with its line ending.
  EXPECT_EQ(response->substr(0, 17), "HTTP/1.1 200 OK\r\n");
  const std::string body = BodyOf(*response);
  EXPECT_NE(body.find("<html>"), std::string::npos);
  EXPECT_NE(response->find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const HttpRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/form?x=1");
  EXPECT_EQ(request.Path(), "/form");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.Header("x-mixed-case"), "spaced value");
  EXPECT_EQ(request.Header("absent"), "");
  EXPECT_EQ(request.headers.size(), 4u);
  EXPECT_EQ(request.body, "hello");
  EXPECT_GE(request.received, before);
  EXPECT_EQ(server.RequestsFor("/form").size(), 1u);
  EXPECT_TRUE(server.RequestsFor("/other").empty());
}

TEST_F(HttpServerTest, AnswersEachPathFromTheTable) {
  HttpServer server;
  HttpResponse json;
  json.status = 404;
  json.reason = "Not Found";
  json.headers = {{"Content-Type", "application/json"}};
  json.body = R"({"error":"none here"})";
  server.Set("/json", json);
  HttpResponse redirect;
  redirect.status = 302;
  redirect.reason = "Found";
  // This response brings its own Content-Length, for the check below that the server does not add
  // another.
  redirect.headers = {{"Location", "/elsewhere"}, {"Content-Length", "0"}};
  redirect.body.clear();
  server.Set("/moved", redirect);
  HttpResponse large;
  // 8 << 20 is 8388608 bytes, the length expected below, and far more than one 65536-byte read can
  // return.
  large.body.assign(8 << 20, 'x');
  server.Set("/large", large);

  struct Case {
    const char* path;
    const char* statusLine;
    const char* header;
    std::string body;
  };
  // The query in /moved?q is not part of the path that was set, so the lookup has to leave it out.
  for (const Case& c : {Case{"/json", "HTTP/1.1 404 Not Found", "Content-Type: application/json", json.body},
                        Case{"/moved?q", "HTTP/1.1 302 Found", "Location: /elsewhere", ""},
                        Case{"/large", "HTTP/1.1 200 OK", "Content-Length: 8388608", large.body}}) {
    SCOPED_TRACE(c.path);
    Client client(server.Port());
    ASSERT_TRUE(client.Send(std::string("GET ") + c.path + " HTTP/1.1\r\nConnection: close\r\n\r\n"));
    const auto response = client.ReadToClose(10s);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->substr(0, response->find("\r\n")), c.statusLine);
    EXPECT_NE(response->find(std::string("\r\n") + c.header + "\r\n"), std::string::npos);
    // A Content-Length the test gives is not doubled.
    const size_t firstLength = response->find("Content-Length");
    EXPECT_EQ(response->find("Content-Length", firstLength + 1), std::string::npos);
    EXPECT_EQ(BodyOf(*response), c.body);
  }
}

TEST_F(HttpServerTest, KeepsTheConnectionForTheNextRequest) {
  HttpServer server;
  Client client(server.Port());
  ASSERT_TRUE(client.Send("GET /one HTTP/1.1\r\nHost: here\r\n\r\n"));
  // The connection stays open after the answer, so ReadToClose would run into its timeout here.
  ASSERT_TRUE(client.ReadResponse(5s));
  ASSERT_TRUE(client.Send("GET /two HTTP/1.1\r\nHost: here\r\n\r\n"));
  ASSERT_TRUE(client.ReadResponse(5s));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/two");
}

TEST_F(HttpServerTest, ClosesWithoutAWord) {
  HttpServer server;
  HttpResponse close;
  close.behaviour = HttpResponse::Behaviour::Close;
  server.Set("/close", close);
  Client client(server.Port());
  ASSERT_TRUE(client.Send("GET /close HTTP/1.1\r\n\r\n"));
  // The empty string means the server closed without sending; nullopt would mean the connection
  // was still open.
  EXPECT_EQ(client.ReadToClose(5s), std::string());
  EXPECT_EQ(server.RequestsFor("/close").size(), 1u);
}

TEST_F(HttpServerTest, WaitsBeforeADelayedAnswer) {
  HttpServer server;
  HttpResponse slow;
  slow.delay = 400ms;
  server.Set("/slow", slow);
  Client client(server.Port());
  // The clock starts before the send, so the measured time covers the server's whole delay.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.Send("GET /slow HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(client.ReadResponse(5s));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
}

TEST_F(HttpServerTest, StopsWhileAnswersStallAndClientsHoldConnections) {
  // Held by pointer so that the server can be destroyed while both clients are still connected.
  auto server = std::make_unique<HttpServer>();
  HttpResponse stall;
  stall.behaviour = HttpResponse::Behaviour::Stall;
  server->Set("/stall", stall);
  Client stalled(server->Port());
  Client idle(server->Port());
  ASSERT_TRUE(stalled.Send("GET /stall HTTP/1.1\r\n\r\n"));
  // Without this wait the silence checked next might only mean that the request had not arrived
  // yet.
  ASSERT_TRUE(server->WaitForRequests("/stall", 1, 5s));
  EXPECT_FALSE(stalled.ReadToClose(300ms));  // no answer, and still open

  server.reset();
  // Stopping must end both connections, the one owed an answer and the one that never sent a
  // request. A connection left open would give nullopt after five seconds.
  EXPECT_EQ(stalled.ReadToClose(5s), std::string());
  EXPECT_EQ(idle.ReadToClose(5s), std::string());
}

TEST_F(HttpServerTest, WaitingPumpsTheThreadsMessagesAndGivesUpInTime) {
  HttpServer server;
  int dispatched = 0;
  // A message-only window belongs to this thread, so a message posted to it is dispatched only
  // when the thread pumps. The window procedure captures nothing and reaches the counter through
  // the window's user data, which is set before the procedure is replaced.
  const HWND window =
      ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&dispatched));
  ::SetWindowLongPtrW(window, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                        if (msg == WM_APP)
                          ++*reinterpret_cast<int*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
                        return ::DefWindowProcW(hwnd, msg, w, l);
                      }));
  ::PostMessageW(window, WM_APP, 0, 0);
  // No client asks for this path, so the wait has to run its full time. Nothing else here pumps
  // messages, so the count of 1 must come from inside the wait.
  EXPECT_FALSE(server.WaitForRequests("/never", 1, 200ms));
  EXPECT_EQ(dispatched, 1);

  Client client(server.Port());
  ASSERT_TRUE(client.Send("GET /soon HTTP/1.1\r\n\r\n"));
  EXPECT_TRUE(server.WaitForRequests("/soon", 1, 5s));
  ::DestroyWindow(window);
}

}  // namespace sljy::win
