// The game start through the login-address service, end to end: the real sljy.exe under a name
// that carries a key, and the portal's service played on 127.0.0.1:80 inside a network namespace
// of the test run's own where the portal's host names resolve there (tools/wine-ctest).
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <optional>
#include <thread>

#include "windows/browser/FeatureControl.h"
#include "core/ProductNames.h"
#include "windows/platform/Shell.h"
#include "support/HttpServer.h"
#include "support/Processes.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::DialogWatcher;
using test_support::HttpResponse;
using test_support::HttpServer;
using test_support::WaitUntil;

namespace {

const std::string kServicePath = "/outapi/game_get_login_url/";

const std::wstring kFeatureRoot = L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
// The first of the values start-up writes, and one of the lockdown ones.
const wchar_t* const kSomeFeatures[] = {L"FEATURE_BROWSER_EMULATION", L"FEATURE_LOCALMACHINE_LOCKDOWN"};

struct FeatureValue {
  bool exists = false;
  DWORD type = REG_NONE;
  DWORD value = 0;
};

FeatureValue ReadFeature(const std::wstring& feature, const std::wstring& name) {
  FeatureValue v;
  DWORD size = sizeof v.value;
  v.exists = ::RegGetValueW(HKEY_CURRENT_USER, (kFeatureRoot + feature).c_str(), name.c_str(), RRF_RT_ANY,
                            &v.type, &v.value, &size) == ERROR_SUCCESS;
  return v;
}

void RemoveFeatureValues(const std::wstring& name) {
  for (const wchar_t* feature : kSomeFeatures)
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + feature).c_str(), name.c_str());
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + L"FEATURE_BLOCK_LMZ_SCRIPT").c_str(), name.c_str());
}

std::wstring Upper(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
  return text;
}

bool HoldsBytes(const std::vector<BYTE>& data, const std::string& bytes) {
  return std::search(data.begin(), data.end(), bytes.begin(), bytes.end()) != data.end();
}

// Every place below the key whose name, value names or value data hold the (ASCII) text: names in
// any case, data as UTF-16 or as single bytes.
void FindInRegistry(HKEY key, const std::wstring& path, const std::wstring& text,
                    std::vector<std::wstring>& found) {
  const std::wstring upper = Upper(text);
  const std::string narrow(text.begin(), text.end());
  const std::string wide(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestName = 0, largestData = 0;
  if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values,
                         &longestName, &largestData, nullptr, nullptr) != ERROR_SUCCESS)
    return;
  for (DWORD i = 0; i < values; ++i) {
    std::wstring name(longestName + 1, L'\0');
    std::vector<BYTE> data(largestData + 2);
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    if (::RegEnumValueW(key, i, name.data(), &nameLength, nullptr, nullptr, data.data(), &dataSize) !=
        ERROR_SUCCESS)
      continue;
    name.resize(nameLength);
    data.resize(dataSize);
    if (Upper(name).find(upper) != std::wstring::npos || HoldsBytes(data, narrow) || HoldsBytes(data, wide))
      found.push_back(path + L" : " + name);
  }
  for (DWORD i = 0; i < subkeys; ++i) {
    std::wstring name(longestSubkey + 1, L'\0');
    DWORD nameLength = static_cast<DWORD>(name.size());
    if (::RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      continue;
    name.resize(nameLength);
    const std::wstring below = path + L"\\" + name;
    if (Upper(name).find(upper) != std::wstring::npos) found.push_back(below);
    platform::UniqueRegKey subkey;
    if (::RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, subkey.put()) == ERROR_SUCCESS)
      FindInRegistry(subkey.get(), below, text, found);
  }
}

// Files and folders below the folder whose names hold the text, in any case; links are not followed
// and `skipped` is not looked into.
void FindInFileNames(const std::wstring& folder, const std::wstring& text, const std::wstring& skipped,
                     std::vector<std::wstring>& found) {
  WIN32_FIND_DATAW data{};
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (Upper(name).find(Upper(text)) != std::wstring::npos) found.push_back(path);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && Upper(path) != Upper(skipped))
      FindInFileNames(path, text, skipped, found);
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
}

// As Windows ends a session: every top-level window of every program is asked first, then told
// whether the session ends.
void EndSession(DWORD processId, bool ends) {
  const std::vector<HWND> windows = test_support::TopLevelWindows(processId);
  DWORD_PTR answer = 0;
  for (HWND window : windows)
    ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
  for (HWND window : windows)
    ::SendMessageTimeoutW(window, WM_ENDSESSION, ends, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
}

HttpResponse Json(const std::string& body, int status = 200, const std::string& reason = "OK") {
  HttpResponse r;
  r.status = status;
  r.reason = reason;
  r.headers = {{"Content-Type", "application/json"}};
  r.body = body;
  return r;
}

struct Outcome {
  bool gameShown = false;
  bool launcherShown = false;
  std::optional<DWORD> exitCode;
  std::vector<test_support::SeenDialog> dialogs;
};

class LoginService : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::FolderExists(folder_.path())); }

  // Copies the built launcher under the given name, runs it until its loop runs (or it ends by
  // itself), looks at its windows, then closes it.
  Outcome Run(const std::wstring& name, std::chrono::milliseconds settle = 1500ms,
              const std::function<void(ChildProcess&)>& whileRunning = {}) {
    const std::wstring exe = folder_.path() + L"\\" + name;
    EXPECT_TRUE(::CopyFileW(test_support::FromUnixPath(SLJY_EXE_UNIX_PATH).c_str(), exe.c_str(), FALSE));
    ChildProcess process(exe);
    DialogWatcher watcher(IDOK, process.Id());
    Outcome o;
    // Up when the player has a window: the launcher, or the game it was handed over to once the
    // service answered; a failed start ends the process instead.
    HWND host = nullptr;
    HWND game = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!process.HasExited() && std::chrono::steady_clock::now() < deadline) {
      host = test_support::WaitForWindow(process.Id(), core::names::kTaskbarHostClass, 0ms);
      game = test_support::WaitForWindow(process.Id(), core::names::kGameWindowClass, 0ms);
      const HWND launcher = test_support::WaitForWindow(process.Id(), core::names::kLauncherClass, 0ms);
      if (host && game && (::IsWindowVisible(game) || (launcher && ::IsWindowVisible(launcher)))) break;
      std::this_thread::sleep_for(50ms);
    }
    if (!process.HasExited() && host && game) {
      std::this_thread::sleep_for(settle);
      o.gameShown = ::IsWindowVisible(game);
      const HWND launcher = test_support::WaitForWindow(process.Id(), core::names::kLauncherClass, 0ms);
      o.launcherShown = launcher && ::IsWindowVisible(launcher);
      if (whileRunning) whileRunning(process);
      ::PostMessageW(host, WM_CLOSE, 0, 0);
    }
    o.exitCode = process.WaitForExit(60s);
    o.dialogs = watcher.Seen();
    return o;
  }

  test_support::TempFolder folder_{L"login"};
};

class WithService : public LoginService {
 protected:
  HttpServer server_{80};
};

// Another program with a window of the taskbar host's class and caption, in front of every other
// (tests/windows/fixtures/ForeignHost.cpp), run from the folder under the given name.
class ForeignProgram {
 public:
  ForeignProgram(const std::wstring& folder, const std::wstring& name, const std::wstring& arguments = L"")
      : record_(folder + L"\\copied.txt") {
    const std::wstring exe = folder + L"\\" + name;
    EXPECT_TRUE(
        ::CopyFileW(test_support::FromUnixPath(SLJY_FOREIGN_HOST_UNIX_PATH).c_str(), exe.c_str(), FALSE));
    process_.emplace(exe, arguments);
    window_ = test_support::WaitForWindow(process_->Id(), core::names::kTaskbarHostClass, 30s);
  }
  bool Up() const { return window_ != nullptr; }
  // Every WM_COPYDATA it was sent, one line each.
  std::string Copied() const { return test_support::ReadFileBytes(record_).value_or(""); }

 private:
  std::wstring record_;
  std::optional<ChildProcess> process_;
  HWND window_ = nullptr;
};

}  // namespace

TEST_F(WithService, AKeyInTheNameAsksOnceAndOpensTheAddressInTheGameWindow) {
  server_.Set(kServicePath, Json(R"({"code":1,"url":"http://www.brindle.example/game/enter?t=9"})"));
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = Run(L"sljy-KEY123.exe");
  const auto asked = server_.RequestsFor(kServicePath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "GET");
  EXPECT_EQ(asked[0].target, kServicePath + "?key=KEY123");
  EXPECT_EQ(asked[0].version, "HTTP/1.1");
  EXPECT_EQ(asked[0].Header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(asked[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_TRUE(server_.WaitForRequests("/game/enter", 1, 20s)) << "the game window loads the login address";
  // A figure, not a test: how the service request stands against the launcher's first page.
  if (const auto home = server_.RequestsFor("/mini/index/91"); !home.empty()) {
    const auto ms = [&](auto t) { return std::chrono::duration<double, std::milli>(t - start).count(); };
    std::printf("figure: login-address request at %.0f ms, launcher home page at %.0f ms (ratio %.2f)\n",
                ms(asked[0].received), ms(home[0].received), ms(asked[0].received) / ms(home[0].received));
  }
  EXPECT_TRUE(o.gameShown);
  EXPECT_FALSE(o.launcherShown);
  EXPECT_TRUE(o.dialogs.empty());
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

// A start by key beside a running launcher hands its key over and ends: the running launcher asks the
// service and opens the game.
TEST_F(WithService, ASecondStartByKeyHandsItsKeyToTheRunningLauncher) {
  server_.Set(kServicePath, Json(R"({"code":1,"url":"http://www.brindle.example/game/enter?t=7"})"));
  const std::wstring keyed = folder_.path() + L"\\sljy-HAND.exe";
  ASSERT_TRUE(::CopyFileW(test_support::FromUnixPath(SLJY_EXE_UNIX_PATH).c_str(), keyed.c_str(), FALSE));
  std::optional<DWORD> secondExit;
  bool opened = false;
  const Outcome o = Run(L"sljy.exe", 500ms, [&](ChildProcess&) {
    ChildProcess second(keyed);
    secondExit = second.WaitForExit(30s);
    opened = server_.WaitForRequests("/game/enter", 1, 20s);
  });
  EXPECT_EQ(secondExit, std::optional<DWORD>(0)) << "the keyed start ends by itself";
  const auto asked = server_.RequestsFor(kServicePath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, kServicePath + "?key=HAND");
  EXPECT_TRUE(opened) << "the running launcher's game window loads the login address";
  EXPECT_FALSE(o.gameShown) << "nothing was shown before the hand-over";
  EXPECT_TRUE(o.dialogs.empty());
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

// A program that took the launcher's lock first and shows a window of the taskbar host's class and
// caption is not the launcher: the start keeps its key and comes up by itself.
TEST_F(WithService, AForeignProgramHoldingTheLockGetsNoKeyAndTheStartGoesOn) {
  server_.Set(kServicePath, Json(R"({"code":1,"url":"http://www.brindle.example/game/enter?t=5"})"));
  const ForeignProgram foreign(folder_.path(), L"other.exe", L"mutex");
  ASSERT_TRUE(foreign.Up());
  const Outcome o = Run(L"sljy-SECRETKEY.exe");
  EXPECT_EQ(foreign.Copied(), "");
  const auto asked = server_.RequestsFor(kServicePath);
  ASSERT_EQ(asked.size(), 1u) << "the start asks the service itself";
  EXPECT_EQ(asked[0].target, kServicePath + "?key=SECRETKEY");
  EXPECT_TRUE(o.gameShown);
  EXPECT_TRUE(o.dialogs.empty());
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

// With the launcher running, a window of the same class and caption in front of it is passed over:
// the key goes to the launcher.
TEST_F(WithService, ASecondStartByKeyPassesOverAForeignWindowToTheRunningLauncher) {
  server_.Set(kServicePath, Json(R"({"code":1,"url":"http://www.brindle.example/game/enter?t=8"})"));
  const std::wstring keyed = folder_.path() + L"\\sljy-SECRET2.exe";
  ASSERT_TRUE(::CopyFileW(test_support::FromUnixPath(SLJY_EXE_UNIX_PATH).c_str(), keyed.c_str(), FALSE));
  std::optional<DWORD> secondExit;
  bool foreignUp = false;
  bool opened = false;
  std::string copied;
  const Outcome o = Run(L"sljy.exe", 500ms, [&](ChildProcess&) {
    const ForeignProgram foreign(folder_.path(), L"other.exe");
    foreignUp = foreign.Up();
    ChildProcess second(keyed);
    secondExit = second.WaitForExit(60s);
    opened = server_.WaitForRequests("/game/enter", 1, 20s);
    copied = foreign.Copied();
  });
  EXPECT_TRUE(foreignUp);
  EXPECT_EQ(copied, "");
  EXPECT_EQ(secondExit, std::optional<DWORD>(0)) << "the keyed start ends by itself";
  const auto asked = server_.RequestsFor(kServicePath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, kServicePath + "?key=SECRET2");
  EXPECT_TRUE(opened) << "the running launcher's game window loads the login address";
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

TEST_F(WithService, RepliesWithoutAnAddressChangeNothing) {
  const char* replies[] = {
      R"({"code":0,"url":"http://www.brindle.example/game/enter"})",
      R"({"code":"1","url":"http://www.brindle.example/game/enter"})",
      R"({"code":1})",
      R"({"code":1,"url":""})",
      R"({"code":1,"url":5})",
      "\xEF\xBB\xBF{\"code\":1,\"url\":\"http://www.brindle.example/game/enter\"}",
      "not json",
      "",
  };
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    server_.Set(kServicePath, Json(reply));
    const Outcome o = Run(L"sljy-ABC.exe", 800ms);
    EXPECT_FALSE(o.gameShown);
    EXPECT_TRUE(o.launcherShown);
    EXPECT_TRUE(o.dialogs.empty());
    EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
  }
  EXPECT_TRUE(server_.RequestsFor("/game/enter").empty());
}

TEST_F(WithService, FailedRequestsEndStartUpWithTheErrorBox) {
  struct Case {
    const char* what;
    HttpResponse response;
    const char* words;  // in the error box's text
  };
  HttpResponse redirect = Json("", 302, "Found");
  redirect.headers.push_back({"Location", "http://www.brindle.example/elsewhere"});
  HttpResponse oversized = Json(std::string(1024 * 1024 + 1, 'x'));
  const Case cases[] = {
      {"404", Json("missing", 404, "Not Found"), "404"},
      {"302", redirect, "302"},
      {"500", Json("oops", 500, "Internal Server Error"), "500"},
      {"oversized", oversized, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Set(kServicePath, c.response);
    const Outcome o = Run(L"sljy-K.exe");
    ASSERT_EQ(o.dialogs.size(), 1u);
    EXPECT_NE(std::string(o.dialogs[0].text.begin(), o.dialogs[0].text.end()).find(c.words),
              std::string::npos);
    EXPECT_EQ(o.dialogs[0].buttons, std::vector<int>{IDOK});
    EXPECT_FALSE(o.gameShown);
    EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
  }
  EXPECT_TRUE(server_.RequestsFor("/elsewhere").empty()) << "a redirect is not followed";
}

TEST_F(WithService, AStalledServiceEndsStartUpWithinTheTimeOut) {
  HttpResponse stall;
  stall.behaviour = HttpResponse::Behaviour::Stall;
  server_.Set(kServicePath, stall);
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = Run(L"sljy-K.exe");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
  ASSERT_EQ(o.dialogs.size(), 1u);
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

namespace {

// A copy of the built launcher under its own name in the test's folder, started.
class Started {
 public:
  Started(const std::wstring& folder, const std::wstring& name)
      : path_(Copy(folder, name)), process_(path_), watcher_(IDOK, process_.Id()) {}
  ChildProcess& Process() { return process_; }
  std::vector<test_support::SeenDialog> Dialogs() { return watcher_.Seen(); }
  HWND Window(const wchar_t* className) const {
    return test_support::WaitForWindow(process_.Id(), className, 0ms);
  }
  bool Shows(const wchar_t* className) const {
    const HWND window = Window(className);
    return window && ::IsWindowVisible(window);
  }

 private:
  static std::wstring Copy(const std::wstring& folder, const std::wstring& name) {
    const std::wstring exe = folder + L"\\" + name;
    EXPECT_TRUE(::CopyFileW(test_support::FromUnixPath(SLJY_EXE_UNIX_PATH).c_str(), exe.c_str(), FALSE));
    return exe;
  }
  std::wstring path_;
  ChildProcess process_;
  DialogWatcher watcher_;
};

// Answers a window of the program within this time, or counts as hung.
bool Answers(HWND window, std::chrono::milliseconds within) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               static_cast<UINT>(within.count()), &result) != 0;
}

}  // namespace

// The service takes its time: the program keeps answering its messages meanwhile, shows the player
// no launcher before the game, and a second start is answered at once.
TEST_F(WithService, ASlowServiceLeavesTheProgramAnsweringAndTheSecondStartIsAnsweredAtOnce) {
  constexpr auto kServiceDelay = 12s;  // within the request's own time-outs (15 s)
  HttpResponse slow = Json(R"({"code":1,"url":"http://www.brindle.example/game/slow"})");
  slow.delay = kServiceDelay;
  server_.Set(kServicePath, slow);
  Started first(folder_.path(), L"sljy-SLOW.exe");
  ASSERT_TRUE(server_.WaitForRequests(kServicePath, 1, 60s));
  const auto asked = std::chrono::steady_clock::now();
  HWND host = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (host = first.Window(core::names::kTaskbarHostClass)) != nullptr; }, 10s));
  EXPECT_TRUE(Answers(host, 5s)) << "the taskbar host answers while the request runs";
  EXPECT_TRUE(WaitUntil([&] { return first.Shows(core::names::kTaskbarHostClass); }, 5s))
      << "the program has its taskbar button while it waits";
  EXPECT_FALSE(first.Shows(core::names::kLauncherClass)) << "no launcher before the game";
  EXPECT_FALSE(first.Shows(core::names::kGameWindowClass));

  // The player starts the program again, plainly, while the service has not answered.
  const auto before = std::chrono::steady_clock::now();
  Started second(folder_.path(), L"sljy.exe");
  const std::optional<DWORD> secondExit = second.Process().WaitForExit(kServiceDelay);
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(secondExit, std::optional<DWORD>(0)) << "the second start ends by itself";
  EXPECT_LT(took, 8s) << "the second start does not wait for the service";
  EXPECT_LT(std::chrono::steady_clock::now() - asked, kServiceDelay) << "measured while the service delayed";
  EXPECT_TRUE(WaitUntil([&] { return first.Shows(core::names::kLauncherClass); }, 5s))
      << "a plain second start brings the launcher";

  // The answer still comes, and opens the game in the launcher's place.
  EXPECT_TRUE(server_.WaitForRequests("/game/slow", 1, kServiceDelay + 30s));
  EXPECT_TRUE(WaitUntil(
      [&] { return first.Shows(core::names::kGameWindowClass) && !first.Shows(core::names::kLauncherClass); },
      10s));
  for (const auto& dialog : first.Dialogs())
    ADD_FAILURE() << "a message: " << testing::PrintToString(dialog.text);
  ::PostMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Process().WaitForExit(30s), std::optional<DWORD>(0));
}

// A later start by key while an earlier one waits for its answer: the game opens the later key's
// address, and the earlier answer, when it comes, opens nothing.
TEST_F(WithService, ALaterStartByKeyReplacesAnEarlierOneThatHasNotAnswered) {
  constexpr auto kServiceDelay = 12s;
  HttpResponse slow = Json(R"({"code":1,"url":"http://www.brindle.example/game/earlier"})");
  slow.delay = kServiceDelay;
  server_.Set(kServicePath + "?key=EARLIER", slow);
  server_.Set(kServicePath + "?key=LATER",
              Json(R"({"code":1,"url":"http://www.brindle.example/game/later"})"));
  Started first(folder_.path(), L"sljy-EARLIER.exe");
  ASSERT_TRUE(server_.WaitForRequests(kServicePath, 1, 60s));
  const auto earlierAsked = std::chrono::steady_clock::now();
  const auto started = std::chrono::steady_clock::now();
  Started second(folder_.path(), L"sljy-LATER.exe");
  EXPECT_EQ(second.Process().WaitForExit(kServiceDelay), std::optional<DWORD>(0))
      << "the later start hands its key over and ends";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s)
      << "the later start does not wait for the earlier";
  EXPECT_TRUE(server_.WaitForRequests("/game/later", 1, 30s)) << "the game opens the later key's address";
  const auto asked = server_.RequestsFor(kServicePath);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].target, kServicePath + "?key=EARLIER");
  EXPECT_EQ(asked[1].target, kServicePath + "?key=LATER");
  // Past the earlier answer, with time for it to be acted on.
  std::this_thread::sleep_for(kServiceDelay + 5s - (std::chrono::steady_clock::now() - earlierAsked));
  EXPECT_TRUE(server_.RequestsFor("/game/earlier").empty()) << "the earlier answer is dropped";
  EXPECT_TRUE(first.Shows(core::names::kGameWindowClass));
  EXPECT_FALSE(first.Shows(core::names::kLauncherClass));
  EXPECT_TRUE(first.Dialogs().empty());
  if (const HWND host = first.Window(core::names::kTaskbarHostClass)) ::PostMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Process().WaitForExit(30s), std::optional<DWORD>(0));
}

// The player closes the program while the service says nothing: the end waits for no request.
TEST_F(WithService, ClosingWhileTheServiceIsSilentEndsAtOnce) {
  HttpResponse stall;
  stall.behaviour = HttpResponse::Behaviour::Stall;
  server_.Set(kServicePath, stall);
  Started started(folder_.path(), L"sljy-SILENT.exe");
  ASSERT_TRUE(server_.WaitForRequests(kServicePath, 1, 60s));
  HWND host = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (host = started.Window(core::names::kTaskbarHostClass)) != nullptr; }, 10s));
  const auto closed = std::chrono::steady_clock::now();
  ::PostMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_EQ(started.Process().WaitForExit(60s), std::optional<DWORD>(0));
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 8s) << "well within the request's time-outs (15 s)";
  EXPECT_TRUE(started.Dialogs().empty());
}

TEST_F(WithService, ANameWithoutAHyphenSendsNothing) {
  const Outcome o = Run(L"sljy.launcher.exe");
  EXPECT_TRUE(server_.RequestsFor(kServicePath).empty());
  EXPECT_TRUE(o.launcherShown);
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

TEST_F(LoginService, ARefusedConnectionEndsStartUpWithTheErrorBox) {
  const Outcome o = Run(L"sljy-K.exe");
  ASSERT_EQ(o.dialogs.size(), 1u);
  EXPECT_FALSE(o.dialogs[0].text.empty());
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

TEST_F(WithService, ALoginAddressOffThePortalCountsAsNone) {
  // What anyone on the network path could write into the reply; each names a path of its own on
  // the portal's server so that a load of it would show.
  const char* hostile[] = {
      "javascript:location='http://www.brindle.example/game/js'",
      "vbscript:window.location='http://www.brindle.example/game/vbs'",
      "file:///C:/users/Public/game.html",
      "file://www.brindle.example/game/file",
      R"(\\\\127.0.0.1\\share\\game\\unc.html)",
      "about:<script>location='http://www.brindle.example/game/about'</script>",
      R"(mk:@MSITStore:\\\\127.0.0.1\\share\\x.chm::/game/mk.htm)",
      "res://ieframe.dll/game/res.htm",
      "http://social.example/game/foreign",
      "http://user@www.brindle.example/game/userinfo",
      "http://www.brindle.example.evil/game/suffix",
      "http://www.brindle.example@social.example/game/at",
      "http://www.brindle.example/game/space here",
  };
  for (const char* url : hostile) {
    SCOPED_TRACE(url);
    server_.Set(kServicePath, Json(std::string(R"({"code":1,"url":")") + url + "\"}"));
    const Outcome o = Run(L"sljy-ABC.exe", 800ms);
    EXPECT_FALSE(o.gameShown);
    EXPECT_TRUE(o.launcherShown);
    EXPECT_TRUE(o.dialogs.empty());
    EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
  }
  ASSERT_EQ(server_.RequestsFor(kServicePath).size(), std::size(hostile)) << "every start asked";
  for (const auto& request : server_.Requests())
    EXPECT_EQ(request.target.rfind("/game/", 0), std::string::npos) << request.target;
}

TEST_F(WithService, APortalAddressInCapitalsOpensAsTheParserSpellsIt) {
  server_.Set(kServicePath, Json(R"({"code":1,"url":"HTTP://WWW.BRINDLE.EXAMPLE/game/Upper?T=1"})"));
  const Outcome o = Run(L"sljy-ABC.exe");
  EXPECT_TRUE(server_.WaitForRequests("/game/Upper", 1, 20s));
  const auto loads = server_.RequestsFor("/game/Upper");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0].target, "/game/Upper?T=1");
  EXPECT_EQ(loads[0].Header("Host"), "www.brindle.example");
  EXPECT_TRUE(o.gameShown);
  EXPECT_FALSE(o.launcherShown);
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
}

// The key in the file name is a credential: no trace of it stays anywhere the program writes, in the
// registry or in the profile, however the run ends. Windows may end the process at any moment after
// it has been told that the session ends, so the test ends it there.
TEST_F(WithService, AKeyedNameLeavesNoTraceOfItsKey) {
  enum class End { Closed, SessionEnds, SessionEndCancelled };
  struct Case {
    const char* what;
    HttpResponse reply;
    size_t dialogs;
    End end;
  };
  const HttpResponse address = Json(R"({"code":1,"url":"http://www.brindle.example/game/enter"})");
  const Case cases[] = {
      {"game started", address, 0, End::Closed},
      {"no address", Json(R"({"code":0})"), 0, End::Closed},
      {"start-up ends with the error box", Json("missing", 404, "Not Found"), 1, End::Closed},
      {"the session ends with the game open", address, 0, End::SessionEnds},
      {"a session end is called off", address, 0, End::SessionEndCancelled},
  };
  const std::wstring key = L"SECRETKEY42";
  const std::wstring name = L"sljy-" + key + L".exe";
  const std::wstring entry = core::names::kUninstallKey;
  const std::optional<std::wstring> profile = platform::SpecialFolderPath(CSIDL_PROFILE);
  ASSERT_TRUE(profile);
  // A name an earlier version recorded, whose run a logoff ended with its values left.
  const std::wstring oldKey = L"OLDKEY9";
  const std::wstring oldName = L"sljy-" + oldKey + L".exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveFeatureValues(name);
    for (const browser::FeatureSetting& setting : browser::kFeatureSettings) {
      const DWORD value = static_cast<DWORD>(setting.value);
      ::RegSetKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + setting.feature).c_str(), oldName.c_str(),
                        REG_DWORD, &value, sizeof value);
    }
    // As an earlier version left the entry: the keyed names recorded with the others.
    const std::wstring recorded = std::wstring(L"sljy.exe") + L'\0' + oldName + L'\0' + name + L'\0' + L'\0';
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, entry.c_str(), L"FeatureControlNames", REG_MULTI_SZ,
                                recorded.data(), static_cast<DWORD>(recorded.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    server_.Set(kServicePath, c.reply);
    const auto allThere = [&] {
      bool there = true;
      for (const wchar_t* feature : kSomeFeatures) there &= ReadFeature(feature, name).exists;
      return there;
    };
    bool seenWhileRunning = false;
    bool seenAfterCancel = false;
    const Outcome o = Run(name, 800ms, [&](ChildProcess& process) {
      seenWhileRunning = allThere();
      if (c.end == End::Closed) return;
      EndSession(process.Id(), c.end == End::SessionEnds);
      if (c.end == End::SessionEndCancelled) {
        seenAfterCancel = allThere() && !process.HasExited();
      } else {
        process.WaitForExit(0ms);  // as Windows ends it, with no further message
      }
    });
    // The error box ends start-up before anyone can look.
    if (c.dialogs == 0) {
      EXPECT_TRUE(seenWhileRunning);
    }
    if (c.end == End::SessionEndCancelled) {
      EXPECT_TRUE(seenAfterCancel) << "the program runs on, with its settings";
    }
    if (c.end != End::SessionEnds) {
      EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
    }
    EXPECT_EQ(o.dialogs.size(), c.dialogs);
    for (const wchar_t* feature : kSomeFeatures) EXPECT_FALSE(ReadFeature(feature, name).exists) << feature;
    std::vector<std::wstring> found;
    for (const std::wstring& text : {key, oldKey}) {
      FindInRegistry(HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", text, found);
      FindInFileNames(*profile, text, folder_.path(), found);
    }
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
  }
}

// Windows looks in a program's own folder first for a DLL it imports that is not a KnownDLL: the
// Downloads folder a "sljy-KEY.exe" is started from holds whatever else was downloaded there.
TEST_F(WithService, ADllBesideTheProgramIsNotLoaded) {
  server_.Set(kServicePath, Json(R"({"code":1,"url":"http://www.brindle.example/game/enter"})"));
  const test_support::PlantedDlls planted(SLJY_PLANTED_DLLS_UNIX_PATH, folder_.path());
  ASSERT_TRUE(planted.Planted());
  const Outcome o = Run(L"sljy-KEY7.exe");
  // Asked over WinHTTP, the reply's address read by urlmon, the page loaded by the browser control.
  EXPECT_TRUE(server_.WaitForRequests("/game/enter", 1, 20s));
  EXPECT_TRUE(o.gameShown);
  EXPECT_TRUE(o.dialogs.empty());
  EXPECT_EQ(planted.Loads(), std::vector<std::wstring>{});
}

TEST_F(LoginService, APlainNameKeepsItsFeatureValues) {
  const std::wstring name = L"sljy.plain.exe";
  RemoveFeatureValues(name);
  const Outcome o = Run(name, 800ms);
  EXPECT_TRUE(o.launcherShown);
  for (const wchar_t* feature : kSomeFeatures) EXPECT_TRUE(ReadFeature(feature, name).exists) << feature;
  RemoveFeatureValues(name);
}

// A keyed copy that was killed never took its values away. The next start removes those of the
// program's own keyed names whose copy does not run, and leaves every other program's.
TEST_F(LoginService, KeyedValuesThatAKilledCopyLeftGoAtTheNextStart) {
  const std::wstring running = L"sljy-RUNS.exe";
  const ForeignProgram copy(folder_.path(), running);  // any program, under the keyed name
  ASSERT_TRUE(copy.Up());
  struct Case {
    const wchar_t* name;
    bool stays;
  };
  const Case cases[] = {
      {L"sljy-KILLED.exe", false},
      {L"SLJY-Killed Too (1).EXE", false},  // as a browser names a second download
      {running.c_str(), true},              // its copy runs: its values go when it ends
      {L"game-KEY.exe", true},              // another program's
      {L"sljyKEY.exe", true},               // no key
      {L"sljy-KEY.scr", true},              // not a program the launcher runs as
      {L"xsljy-KEY.exe", true},
  };
  for (const Case& c : cases) {
    RemoveFeatureValues(c.name);
    const DWORD one = 1;
    for (const wchar_t* feature : kSomeFeatures)
      ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + feature).c_str(), c.name, REG_DWORD,
                                  &one, sizeof one),
                ERROR_SUCCESS);
  }
  const Outcome o = Run(L"sljy.exe", 800ms);
  EXPECT_TRUE(o.launcherShown);
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
  for (const Case& c : cases) {
    for (const wchar_t* feature : kSomeFeatures)
      EXPECT_EQ(ReadFeature(feature, c.name).exists, c.stays)
          << testing::PrintToString(c.name) << " " << feature;
    RemoveFeatureValues(c.name);
  }
}

TEST_F(LoginService, AFeatureValueOfAnotherTypeIsReplacedAndStartUpGoesOn) {
  const std::wstring name = L"sljy.planted.exe";
  RemoveFeatureValues(name);
  const std::wstring planted = L"planted";
  ASSERT_EQ(
      ::RegSetKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + L"FEATURE_BLOCK_LMZ_SCRIPT").c_str(), name.c_str(),
                        REG_SZ, planted.c_str(), static_cast<DWORD>((planted.size() + 1) * sizeof(wchar_t))),
      ERROR_SUCCESS);
  const Outcome o = Run(name, 800ms);
  EXPECT_TRUE(o.dialogs.empty());
  EXPECT_TRUE(o.launcherShown);
  EXPECT_EQ(o.exitCode, std::optional<DWORD>(0));
  const FeatureValue value = ReadFeature(L"FEATURE_BLOCK_LMZ_SCRIPT", name);
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value.value, 1u);
  RemoveFeatureValues(name);
}

}  // namespace sljy::win
