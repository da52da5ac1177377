// One launcher per user: the real program started twice, as the desktop entry clicked twice or a start
// by key beside a running launcher would, meets the running one on the session bus and ends.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "linux/Application.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

// Copies of the real program under the names a test gives, started in one home of their own.
class Launches : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(SLJY_TEST_HOMES) + "/launch-XXXXXX";
    ASSERT_TRUE(g_mkdtemp(folder_.data()));
  }
  void TearDown() override {
    for (GPid& pid : pids_)
      if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
      }
    WaitFor([] { return !ApplicationOnBus(); }, 10s);
    const std::string remove = "rm -rf '" + folder_ + "' 2>/dev/null";
    static_cast<void>(std::system(remove.c_str()));
  }

  // The index of the started process.
  std::size_t Start(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    // A name started before is running still: its file stays as it is.
    const GPid pid = StartProgramCopy(folder_, name, environment);
    pids_.push_back(pid);
    return pids_.size() - 1;
  }

  // The exit code once the process has ended, or -1 while it runs.
  int ExitCode(std::size_t which) {
    GPid& pid = pids_[which];
    if (pid <= 0) return exitCodes_[which];
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return -1;
    pid = 0;
    exitCodes_[which] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCodes_[which];
  }

  static bool ApplicationOnBus() {
    GError* error = nullptr;
    gtk::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
      gtk::GErrorPtr owned(error);
      return false;
    }
    gtk::GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", gtk::kApplicationId), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr));
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned == TRUE;
  }

  std::string folder_;
  std::vector<GPid> pids_;
  int exitCodes_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

std::vector<std::string> VisibleWindows(const char* title) {
  const std::string pattern = std::string("^") + title + "$";
  const char* argv[] = {"xdotool", "search", "--onlyvisible", "--name", pattern.c_str(), nullptr};
  gchar* out = nullptr;
  std::vector<std::string> windows;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                    nullptr, nullptr, nullptr))
    return windows;
  const gtk::GCharPtr owned(out);
  std::string text = out ? out : "";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    if (end > at) windows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return windows;
}

constexpr char kTitle[] = "ORVELIA霜林紀元";

TEST_F(Launches, ASecondStartBringsTheRunningLauncherBackAndEnds) {
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  const std::size_t first = Start("sljy");
  ASSERT_TRUE(WaitFor([] { return VisibleWindows(kTitle).size() == 1; }, 30s));
  ASSERT_TRUE(WaitFor(ApplicationOnBus));
  // The player minimised it, then clicks the desktop entry again.
  const std::string window = VisibleWindows(kTitle).front();
  const char* minimise[] = {"xdotool", "windowminimize", "--sync", window.c_str(), nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(minimise), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(WaitFor([] { return VisibleWindows(kTitle).empty(); }));

  const std::size_t second = Start("sljy");
  int code = -1;
  EXPECT_TRUE(WaitFor([&] { return (code = ExitCode(second)) != -1; }, 20s)) << "the second start ends";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WaitFor([] { return VisibleWindows(kTitle).size() == 1; }))
      << "the running launcher is back on the screen, and no other launcher is";
  EXPECT_EQ(VisibleWindows(kTitle), std::vector<std::string>{window});
  EXPECT_EQ(ExitCode(first), -1) << "the first launcher runs on";
}

// The X window's text property, or "" when it has none.
std::string WindowProperty(const std::string& window, const char* name) {
  const std::string text = CommandOutput({"xprop", "-notype", "-id", window.c_str(), name});
  const std::size_t open = text.find('"');
  const std::size_t close = text.rfind('"');
  return open == std::string::npos || close <= open ? "" : text.substr(open + 1, close - open - 1);
}

// The launch a desktop makes of the entry carries its startup id; a second start hands it to the running
// launcher, whose window comes back under that launch, so that the window manager lets it take the focus.
TEST_F(Launches, ASecondStartHandsItsStartupIdToTheWindowItBringsBack) {
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  Start("sljy");
  ASSERT_TRUE(WaitFor([] { return VisibleWindows(kTitle).size() == 1; }, 30s));
  ASSERT_TRUE(WaitFor(ApplicationOnBus));
  const std::string window = VisibleWindows(kTitle).front();
  ASSERT_TRUE(RunQuietly({"xdotool", "windowminimize", "--sync", window.c_str()}));

  const std::size_t second = Start("sljy", {{"DESKTOP_STARTUP_ID", "openbox-launch-sljy-42"}});
  EXPECT_TRUE(WaitFor([&] { return ExitCode(second) == 0; }, 20s));
  EXPECT_TRUE(WaitFor([] { return VisibleWindows(kTitle).size() == 1; }));
  EXPECT_TRUE(
      WaitFor([&] { return WindowProperty(window, "_NET_STARTUP_ID") == "openbox-launch-sljy-42"; }, 5s))
      << WindowProperty(window, "_NET_STARTUP_ID");

  // A token that is no desktop's (control characters) is not handed to the display.
  const std::size_t third = Start("sljy", {{"XDG_ACTIVATION_TOKEN", "forged\x1b]0;token"}});
  EXPECT_TRUE(WaitFor([&] { return ExitCode(third) == 0; }, 20s));
  WaitFor([] { return false; }, 1s);
  EXPECT_EQ(WindowProperty(window, "_NET_STARTUP_ID").find("forged"), std::string::npos);
}

TEST_F(Launches, ASecondStartByKeyHandsTheKeyToTheRunningLauncher) {
  const std::size_t first = Start("sljy");
  ASSERT_TRUE(WaitFor([] { return VisibleWindows(kTitle).size() == 1; }, 30s));
  ASSERT_TRUE(WaitFor(ApplicationOnBus));
  const std::size_t before = PortalLog().size();

  const std::size_t second = Start("sljy-HAND");
  int code = -1;
  EXPECT_TRUE(WaitFor([&] { return (code = ExitCode(second)) != -1; }, 20s)) << "the keyed start ends";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WaitFor(
      [&] { return CountServed(PortalLog(), "/playgame_ddd/91?server=1&key=HAND", before) == 1; }, 30s))
      << "the running launcher starts the game";
  EXPECT_EQ(CountServed(PortalLog(), "/outapi/game_get_login_url/?key=HAND", before), 1u);
  EXPECT_TRUE(WaitFor([] { return VisibleWindows(kTitle).size() == 1; }))
      << "the game window, in the launcher's place";
  EXPECT_EQ(ExitCode(first), -1) << "the first launcher runs on";
}

// The service takes its time: the main loop runs meanwhile, no launcher shows before the game, and a
// plain second start is answered at once and brings the launcher; the answer still opens the game.
TEST_F(Launches, ASlowServiceLeavesTheLauncherAnsweringAndTheSecondStartIsAnsweredAtOnce) {
  constexpr auto kServiceDelay = 12s;  // within the request's own time-outs (15 s)
  const std::string www = "http://www." + gtk::Portal().domain;
  LoginReplyScript slow(R"({"code":1,"url":")" + www + R"(/playgame_ddd/91?server=1&key=SLOWANSWER"})");
  slow.delaySeconds = std::chrono::duration<double>(kServiceDelay).count();
  ScriptLoginReply(slow);
  const std::size_t before = PortalLog().size();
  const std::size_t first = Start("sljy-SLOW");
  ASSERT_TRUE(WaitFor(
      [&] { return CountServed(PortalLog(), "/outapi/game_get_login_url/?key=SLOW", before) == 1; }, 30s));
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor(ApplicationOnBus));
  EXPECT_TRUE(VisibleWindows(kTitle).empty()) << "no launcher before the game";

  const auto started = std::chrono::steady_clock::now();
  const std::size_t second = Start("sljy");
  int code = -1;
  EXPECT_TRUE(WaitFor([&] { return (code = ExitCode(second)) != -1; }, kServiceDelay))
      << "the second start ends";
  EXPECT_EQ(code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s)
      << "the second start does not wait for the service";
  EXPECT_LT(std::chrono::steady_clock::now() - asked, kServiceDelay) << "measured while the service delayed";
  EXPECT_TRUE(WaitFor([] { return VisibleWindows(kTitle).size() == 1; }))
      << "a plain second start brings the launcher";

  EXPECT_TRUE(
      WaitFor([&] { return CountServed(PortalLog(), "key=SLOWANSWER", before) == 1; }, kServiceDelay + 30s))
      << "the answer still opens the game";
  EXPECT_EQ(ExitCode(first), -1) << "the first launcher runs on";
}

// A later start by key while an earlier one waits for its answer: the game opens the later key's
// address, never the earlier one's.
TEST_F(Launches, ALaterStartByKeyReplacesAnEarlierOneThatHasNotAnswered) {
  constexpr auto kServiceDelay = 12s;
  const std::string www = "http://www." + gtk::Portal().domain;
  LoginReplyScript slow(R"({"code":1,"url":")" + www + R"(/playgame_ddd/91?server=1&key=EARLIERANSWER"})");
  slow.delaySeconds = std::chrono::duration<double>(kServiceDelay).count();
  ScriptLoginReply(slow);
  const std::size_t before = PortalLog().size();
  const std::size_t first = Start("sljy-EARLIER");
  ASSERT_TRUE(WaitFor(
      [&] { return CountServed(PortalLog(), "/outapi/game_get_login_url/?key=EARLIER", before) == 1; }, 30s));
  const auto earlierAsked = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor(ApplicationOnBus));

  const auto started = std::chrono::steady_clock::now();
  const std::size_t second = Start("sljy-LATER");
  int code = -1;
  EXPECT_TRUE(WaitFor([&] { return (code = ExitCode(second)) != -1; }, kServiceDelay))
      << "the later start hands its key over and ends";
  EXPECT_EQ(code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s)
      << "the later start does not wait for the earlier";
  EXPECT_TRUE(WaitFor(
      [&] { return CountServed(PortalLog(), "/playgame_ddd/91?server=1&key=LATER", before) == 1; }, 30s))
      << "the game opens the later key's address";
  // Past the earlier answer, with time for it to be acted on.
  std::this_thread::sleep_for(kServiceDelay + 5s - (std::chrono::steady_clock::now() - earlierAsked));
  EXPECT_EQ(CountServed(PortalLog(), "key=EARLIERANSWER", before), 0u) << "the earlier answer is dropped";
  EXPECT_EQ(ExitCode(first), -1) << "the first launcher runs on";
}

}  // namespace

}  // namespace sljy::gtk
