// Winsock's headers must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "windows/platform/HttpClient.h"
#include "support/HttpServer.h"
#include "windows/ui/Exception.h"

namespace sljy::win {

using namespace std::chrono_literals;
using namespace std::string_literals;
using platform::HttpGet;
using platform::HttpGetOptions;
using test_support::HttpRequest;
using test_support::HttpResponse;
using test_support::HttpServer;

namespace {

HttpResponse Answer(int status, std::string reason, std::string body = {}) {
  HttpResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.body = std::move(body);
  return response;
}

// The message of the exception the request throws; fails the test when it succeeds.
std::wstring FailureOf(const std::wstring& url, const HttpGetOptions& options = {}) {
  try {
    const std::string body = HttpGet(url, options);
    ADD_FAILURE() << "the request succeeded with " << body.size() << " bytes";
  } catch (const ui::Exception& e) {
    return e.Message();
  }
  return {};
}

bool Contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

// A port on this machine that nobody listens on: bound once, then let go.
unsigned short UnusedPort() {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  unsigned short port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ::ntohs(address.sin_port);
  ::closesocket(s);
  ::WSACleanup();
  return port;
}

HttpGetOptions Short(std::chrono::milliseconds timeout) {
  const int ms = static_cast<int>(timeout.count());
  return {ms, ms, ms, ms};
}

}  // namespace

TEST(HttpGet, SendsOneGetWithExactlyTheLaunchersHeaders) {
  HttpServer server;
  server.Set("/api/login", Answer(200, "OK", R"({"code":1,"url":"http://g.example/"})"));

  EXPECT_EQ(HttpGet(server.Url("/api/login?key=A%20B~")), R"({"code":1,"url":"http://g.example/"})");

  const std::vector<HttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const HttpRequest& request = requests[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/api/login?key=A%20B~");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.Header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
  // Nothing else but what WinHTTP adds on its own, each header once.
  std::multiset<std::string> names;
  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    names.insert(lower);
  }
  names.erase("connection");
  EXPECT_EQ(names, (std::multiset<std::string>{"accept", "host", "user-agent"}));
  EXPECT_EQ(request.body, "");
}

TEST(HttpGet, AddressWithoutPathAsksForTheRoot) {
  HttpServer server;
  server.Set("/", Answer(200, "OK", "root"));
  EXPECT_EQ(HttpGet(L"http://127.0.0.1:" + std::to_wstring(server.Port())), "root");
  EXPECT_EQ(HttpGet(server.Url("/?q=1#part")), "root");
  const std::vector<HttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/");
  EXPECT_EQ(requests[1].target, "/?q=1");
}

TEST(HttpGet, AnyTwoHundredStatusGivesTheBody) {
  struct Case {
    int status;
    const char* reason;
    std::string body;
  };
  const Case cases[] = {
      {200, "OK", "{\"code\":1}\0tail\xFF"s},
      {200, "OK", ""},
      {201, "Created", "made"},
      {204, "No Content", ""},
      {299, "Whatever", "edge"},
  };
  HttpServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server.Set("/s", Answer(c.status, c.reason, c.body));
    EXPECT_EQ(HttpGet(server.Url("/s")), c.body);
  }
}

TEST(HttpGet, OtherStatusesThrowTheStatusLine) {
  struct Case {
    int status;
    const char* reason;
    const wchar_t* message;
  };
  const Case cases[] = {
      {404, "Not Found", L"HTTP/1.1 404 Not Found"},
      {500, "Internal Server Error", L"HTTP/1.1 500 Internal Server Error"},
      {199, "Early", L"HTTP/1.1 199 Early"},
      {300, "Multiple Choices", L"HTTP/1.1 300 Multiple Choices"},
      {401, "Unauthorized", L"HTTP/1.1 401 Unauthorized"},
  };
  HttpServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    HttpResponse response = Answer(c.status, c.reason, "error page");
    if (c.status == 401) response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"portal\"");
    server.Set("/s", response);
    EXPECT_EQ(FailureOf(server.Url("/s")), c.message);
  }
  EXPECT_EQ(server.Requests().size(), std::size(cases));
}

TEST(HttpGet, RedirectsAreNotFollowed) {
  const std::pair<int, std::string> redirects[] = {
      {301, "Moved Permanently"}, {302, "Found"}, {307, "Temporary Redirect"}};
  HttpServer server;
  server.Set("/elsewhere", Answer(200, "OK", "followed"));
  for (const auto& [status, reason] : redirects) {
    SCOPED_TRACE(status);
    HttpResponse response = Answer(status, reason);
    const std::wstring target = server.Url("/elsewhere");
    response.headers.emplace_back("Location", std::string(target.begin(), target.end()));
    server.Set("/login", response);
    EXPECT_EQ(FailureOf(server.Url("/login")),
              L"HTTP/1.1 " + std::to_wstring(status) + L" " + std::wstring(reason.begin(), reason.end()));
  }
  EXPECT_EQ(server.RequestsFor("/login").size(), std::size(redirects));
  EXPECT_TRUE(server.RequestsFor("/elsewhere").empty());
}

TEST(HttpGet, RefusedConnectionThrows) {
  const unsigned short port = UnusedPort();
  ASSERT_NE(port, 0);
  const std::wstring message = FailureOf(L"http://127.0.0.1:" + std::to_wstring(port) + L"/login", Short(5s));
  EXPECT_TRUE(Contains(message, L"connection refused")) << testing::PrintToString(message);
  EXPECT_TRUE(Contains(message, L"(WinHTTP error 12029)")) << testing::PrintToString(message);
}

TEST(HttpGet, ConnectionClosedWithoutAnswerThrows) {
  HttpServer server;
  HttpResponse response;
  response.behaviour = HttpResponse::Behaviour::Close;
  server.Set("/login", response);
  const std::wstring message = FailureOf(server.Url("/login"), Short(5s));
  EXPECT_TRUE(Contains(message, L"(WinHTTP error ")) << testing::PrintToString(message);
}

TEST(HttpGet, SilentServerTimesOutAfterTheReceiveTimeout) {
  HttpServer server;
  HttpResponse stall;
  stall.behaviour = HttpResponse::Behaviour::Stall;
  server.Set("/login", stall);
  // The head comes, then the body stops short of its length and the connection stays open.
  HttpResponse shortBody = Answer(200, "OK", "{\"code\":");
  shortBody.headers.emplace_back("Content-Length", "100");
  server.Set("/half", shortBody);

  for (const char* path : {"/login", "/half"}) {
    SCOPED_TRACE(path);
    const auto start = std::chrono::steady_clock::now();
    const std::wstring message = FailureOf(server.Url(path), Short(2s));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(Contains(message, L"time-out")) << testing::PrintToString(message);
    EXPECT_TRUE(Contains(message, L"(WinHTTP error ")) << testing::PrintToString(message);
    EXPECT_GE(elapsed, 1500ms);
    EXPECT_LT(elapsed, 6s);
  }
}

TEST(HttpGet, BodyUpToOneMebibyte) {
  HttpServer server;
  std::string full(platform::kHttpMaxBody, 'x');
  full.front() = '{';
  full.back() = '}';
  server.Set("/full", Answer(200, "OK", full));
  server.Set("/over", Answer(200, "OK", full + "!"));
  server.Set("/far-over", Answer(200, "OK", std::string(3 * platform::kHttpMaxBody, 'y')));

  EXPECT_EQ(HttpGet(server.Url("/full")), full);
  EXPECT_TRUE(Contains(FailureOf(server.Url("/over")), L"reply too large"));
  EXPECT_TRUE(Contains(FailureOf(server.Url("/far-over")), L"reply too large"));
}

TEST(HttpGet, OnlyHttpAndHttpsAddressesAreAsked) {
  HttpServer server;
  const std::wstring port = std::to_wstring(server.Port());
  const std::wstring addresses[] = {L"ftp://127.0.0.1:" + port + L"/login",
                                    L"file:///C:/windows/win.ini",
                                    L"127.0.0.1:" + port + L"/login",
                                    L"login",
                                    L"",
                                    L"http://",
                                    L"http:///login"};
  for (const std::wstring& address : addresses) {
    SCOPED_TRACE(testing::PrintToString(address));
    EXPECT_TRUE(Contains(FailureOf(address), L"not an http:// or https:// address"));
  }
  EXPECT_TRUE(server.Requests().empty());
}

namespace {

// A message-only window that records the tags of the answers posted to it.
class AnswerWindow {
 public:
  static constexpr UINT kAnswered = WM_APP + 1;
  AnswerWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &AnswerWindow::Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"AnswerWindow";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowW(L"AnswerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  AnswerWindow(const AnswerWindow&) = delete;
  AnswerWindow& operator=(const AnswerWindow&) = delete;
  ~AnswerWindow() { Destroy(); }
  void Destroy() {
    if (window_) ::DestroyWindow(window_);
    window_ = nullptr;
  }
  HWND Handle() const { return window_; }
  std::vector<WPARAM> tags;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    auto* self = reinterpret_cast<AnswerWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == kAnswered) self->tags.push_back(wParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

}  // namespace

TEST(BackgroundHttpGet, TheAnswerComesBackToTheWindowUnderItsTag) {
  HttpServer server;
  server.Set("/ok", Answer(200, "OK", "the body"));
  server.Set("/missing", Answer(404, "Not Found"));
  AnswerWindow window;
  auto ok = platform::BackgroundHttpGet::Start(server.Url("/ok"), window.Handle(), AnswerWindow::kAnswered, 7);
  auto missing =
      platform::BackgroundHttpGet::Start(server.Url("/missing"), window.Handle(), AnswerWindow::kAnswered, 8);
  ASSERT_TRUE(test_support::PumpMessagesUntil([&] { return window.tags.size() == 2; }, 30s));
  std::sort(window.tags.begin(), window.tags.end());
  EXPECT_EQ(window.tags, (std::vector<WPARAM>{7, 8}));
  EXPECT_EQ(ok.Result(), "the body");
  try {
    missing.Result();
    ADD_FAILURE() << "a 404 counts as a failure";
  } catch (const ui::Exception& e) {
    EXPECT_TRUE(Contains(e.Message(), L"404 Not Found")) << testing::PrintToString(e.Message());
  }
}

// The thread that waits for the network holds the window thread nowhere, and an answer nobody wants
// any more (cancelled, or its window gone) is never posted.
TEST(BackgroundHttpGet, AnAnswerNobodyWantsIsNotPosted) {
  HttpServer server;
  HttpResponse slow = Answer(200, "OK", "late");
  slow.delay = 2s;
  server.Set("/slow", slow);
  AnswerWindow window;
  AnswerWindow gone;
  const auto started = std::chrono::steady_clock::now();
  {
    auto cancelled =
        platform::BackgroundHttpGet::Start(server.Url("/slow"), window.Handle(), AnswerWindow::kAnswered, 1);
    cancelled.Cancel();
  }  // dropped at once: the thread keeps what it needs
  auto wanted = platform::BackgroundHttpGet::Start(server.Url("/slow"), window.Handle(), AnswerWindow::kAnswered, 2);
  platform::BackgroundHttpGet::Start(server.Url("/slow"), gone.Handle(), AnswerWindow::kAnswered, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "starting does not wait for the answer";
  gone.Destroy();
  ASSERT_TRUE(server.WaitForRequests("/slow", 3, 30s));
  ASSERT_TRUE(test_support::PumpMessagesUntil([&] { return !window.tags.empty(); }, 30s));
  test_support::PumpMessagesFor(1s);  // the others have ended too, and had their chance
  EXPECT_EQ(window.tags, std::vector<WPARAM>{2});
  EXPECT_EQ(wanted.Result(), "late");
}

}  // namespace sljy::win
