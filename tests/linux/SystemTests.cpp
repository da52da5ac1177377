// The game start by key against the demo portal's login-address service, the system-wide F10/F11
// pressed for real, and the game window's sizes.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>

#include <stdexcept>

#include "core/Dpi.h"
#include "linux/Art.h"
#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/LoginService.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/StandInTrayHost.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

std::string Www() { return "http://www." + gtk::Portal().domain; }

TEST(LoginService, AKeyInTheNameAsksTheServiceWithTheWindowsHeaders) {
  const std::size_t before = PortalLog().size();
  const auto address = gtk::AskLoginAddress("sljy-KEY123");
  ASSERT_TRUE(address);
  EXPECT_EQ(*address, Www() + "/playgame_ddd/91?server=1&key=KEY123");
  const auto log = PortalLog();
  ASSERT_EQ(log.size(), before + 1);
  EXPECT_EQ(log.back().path, "/outapi/game_get_login_url/?key=KEY123");
  EXPECT_EQ(log.back().userAgent, "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(log.back().accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
}

TEST(LoginService, TheKeyRunsFromTheFirstHyphenToTheFirstDotOrTheEnd) {
  struct Case {
    const char* name;
    const char* sent;
  };
  const Case cases[] = {
      {"sljy-A-B", "A-B"},
      {"sljy-KEY.AppImage", "KEY"},
      {"sljy.v2-x", ""},  // a hyphen only after the first dot: asked with an empty key
      {"sljy-\xC3\xA9 &", "%C3%A9%20%26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = PortalLog().size();
    static_cast<void>(gtk::AskLoginAddress(c.name));
    const auto log = PortalLog();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().path, std::string("/outapi/game_get_login_url/?key=") + c.sent);
  }
}

TEST(LoginService, ANameWithoutAHyphenSendsNothing) {
  const std::size_t before = PortalLog().size();
  EXPECT_FALSE(gtk::AskLoginAddress("sljy.launcher"));
  EXPECT_EQ(PortalLog().size(), before);
}

TEST(LoginService, RepliesWithoutAUsableAddressOpenNothing) {
  const std::string www = "http://www." + gtk::Portal().domain;
  const std::string replies[] = {
      R"({"code":0,"url":")" + www + R"(/game/enter"})",
      R"({"code":"1","url":")" + www + R"(/game/enter"})",
      R"({"code":1})",
      R"({"code":1,"url":""})",
      R"({"code":1,"url":5})",
      "\xEF\xBB\xBF{\"code\":1,\"url\":\"" + www + "/game/enter\"}",
      "not json",
      "",
      // Addresses that are not the portal's pages are outside input like any other.
      R"({"code":1,"url":"http://evil.example/playgame_ddd"})",
      R"({"code":1,"url":"file:///etc/passwd"})",
      R"j({"code":1,"url":"javascript:alert(1)"})j",
      R"({"code":1,"url":"http://x@www.)" + gtk::Portal().domain + R"(/game"})",
      R"({"code":1,"url":")" + www + R"(/a b"})",
      R"({"code":1,"url":")" + www + "/\xFF\xFE\"}",
  };
  for (const std::string& reply : replies) {
    SCOPED_TRACE(reply);
    ScriptLoginReply({reply});
    EXPECT_FALSE(gtk::AskLoginAddress("sljy-ABC"));
  }
  // What the reader accepts, with the reply's quirks: a fraction, names in another case, a byte-order
  // mark inside the address, a zero byte that ends the reply.
  ScriptLoginReply({std::string(R"({"CODE":1.5,"Url":"\ufeff)") + www + R"(/playgame_ddd/91?k=1"})" +
                    std::string("\0junk", 5)});
  EXPECT_EQ(gtk::AskLoginAddress("sljy-ABC"), www + "/playgame_ddd/91?k=1");
}

TEST(LoginService, FailedRequestsThrowWithTheirReason) {
  struct Case {
    const char* what;
    LoginReplyScript reply;
    const char* words;
  };
  const Case cases[] = {
      {"404", {"missing", 404}, "404"},
      {"302", {"", 302, {{"Location", Www() + "/elsewhere"}}}, "302"},
      {"500", {"oops", 500}, "500"},
      {"oversized", {std::string(1024 * 1024 + 1, 'x')}, "1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptLoginReply(c.reply);
    try {
      gtk::AskLoginAddress("sljy-K");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(CountServed(PortalLog(), "/elsewhere"), 0u) << "a redirect is not followed";
}

TEST(LoginService, AStalledServiceFailsWithinTheTimeOut) {
  ScriptLoginReply({"", 200, {}, 40});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(gtk::AskLoginAddress("sljy-K"), std::runtime_error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 35s);
}

// The real program, named sljy-KEY, in a home of its own.
class StartByKey : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(SLJY_TEST_HOMES) + "/key-XXXXXX";
    ASSERT_TRUE(g_mkdtemp(folder_.data()));
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    // What the program's helper processes still write as they end stays for the next run's wipe.
    const std::string remove = "rm -rf '" + folder_ + "' 2>/dev/null";
    static_cast<void>(std::system(remove.c_str()));
  }

  void Start(const std::string& name) {
    pid_ = StartProgramCopy(folder_, name);
    ASSERT_GT(pid_, 0);
  }

  // The exit code once the process has ended, or -1 while it runs.
  int ExitCode() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string folder_;
  GPid pid_ = 0;
};

TEST_F(StartByKey, TheLoginAddressOpensInTheGameWindow) {
  const std::size_t before = PortalLog().size();
  Start("sljy-E2E");
  EXPECT_TRUE(WaitFor(
      [&] { return CountServed(PortalLog(), "/playgame_ddd/91?server=1&key=E2E", before) == 1; }, 30s));
  EXPECT_EQ(CountServed(PortalLog(), "/outapi/game_get_login_url/?key=E2E", before), 1u);
  EXPECT_EQ(ExitCode(), -1) << "still running";
}

TEST_F(StartByKey, AFailedRequestEndsTheStartWithTheErrorBoxAndExitCodeZero) {
  ScriptLoginReply({"oops", 500});
  Start("sljy-FAIL");
  // The error box carries the program's own name, not the file's with its key; OK (Return) closes it and
  // the program ends.
  std::string window;
  ASSERT_TRUE(WaitFor(
      [&] {
        gchar* out = nullptr;
        const char* argv[] = {"xdotool", "search", "--onlyvisible", "--name", "^ORVELIA霜林紀元$", nullptr};
        if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                          &out, nullptr, nullptr, nullptr))
          return false;
        window = out ? out : "";
        g_free(out);
        return !window.empty();
      },
      30s));
  window = window.substr(0, window.find('\n'));
  // A real key press on the focused box (GTK ignores keys sent to a window as synthetic events).
  const char* argv[] = {"xdotool", "windowfocus", "--sync", window.c_str(), "key", "Return", nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr));
  int code = -1;
  EXPECT_TRUE(WaitFor([&] { return (code = ExitCode()) != -1; }, 20s));
  EXPECT_EQ(code, 0);
}

void PressKey(const char* key) {
  const char* argv[] = {"xdotool", "key", key, nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr));
}

// Whether another X client can take F10 now: only when nobody holds it.
bool F10IsFree() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool refused = false;
  const KeyCode code = XKeysymToKeycode(display, XK_F10);
  static bool failed;
  failed = false;
  XSetErrorHandler([](Display*, XErrorEvent* e) -> int {
    if (e->error_code == BadAccess) failed = true;
    return 0;
  });
  XGrabKey(display, code, 0, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  refused = failed;
  XUngrabKey(display, code, 0, DefaultRootWindow(display));
  XCloseDisplay(display);
  return !refused;
}

TEST(HotKeys, F10AndF11WorkFromAnywhereAndAreReleasedAtExit) {
  {
    StandInTrayHost tray;
    ASSERT_TRUE(tray.Ready());
    gtk::Program program(TestFolders());
    program.GrabHotKeys();
    gtk::GameWindow& game = program.Game();
    program.HandOff("about:blank");
    ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
    EXPECT_FALSE(F10IsFree()) << "held system-wide";
    int left = 0;
    int top = 0;
    gtk_window_get_position(game.Window(), &left, &top);

    PressKey("F11");
    EXPECT_TRUE(WaitFor([&] { return !game.TitleBarShown(); })) << "full screen";
    PressKey("F11");
    EXPECT_TRUE(WaitFor([&] { return game.TitleBarShown(); }));

    ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
    PressKey("F10");
    EXPECT_TRUE(WaitFor([&] { return !game.Visible(); })) << "into the tray";
    EXPECT_TRUE(program.TrayIcon().Shown());
    PressKey("F10");
    EXPECT_TRUE(WaitFor([&] { return game.Visible(); })) << "back from the tray";
    EXPECT_FALSE(program.TrayIcon().Shown());
    int backLeft = -1;
    int backTop = -1;
    gtk_window_get_position(game.Window(), &backLeft, &backTop);
    EXPECT_EQ(backLeft, left);
    EXPECT_EQ(backTop, top);
  }
  EXPECT_TRUE(F10IsFree()) << "released at exit";
}

// Before the first game and after the player closed it, F10 and F11 are the other programs' keys: a
// press neither reaches the unseen game window nor changes how the next game opens.
TEST(HotKeys, HeldOnlyWhileTheGameWindowHasAGame) {
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.GrabHotKeys();  // as at start-up
  EXPECT_TRUE(F10IsFree()) << "no game yet";
  PressKey("F11");
  WaitFor([] { return false; }, 300ms);
  EXPECT_TRUE(game.TitleBarShown());
  EXPECT_FALSE(game.Visible());

  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  EXPECT_FALSE(F10IsFree()) << "a game runs";
  EXPECT_TRUE(game.TitleBarShown());

  Dialog asked;
  AnswerNextDialog(GTK_RESPONSE_OK, &asked);
  game.CloseGame();
  ASSERT_TRUE(asked.seen);
  EXPECT_TRUE(F10IsFree()) << "the game was closed";
  PressKey("F10");
  WaitFor([] { return false; }, 300ms);
  EXPECT_FALSE(game.Visible()) << "F10 does not bring the closed game's window back";
}

// The game window's size, "WxH", and the width its title bar is laid out for: a size has arrived once
// GTK has allocated it and laid the bar out for it, not as soon as the X server reports it.
std::string Arrived(gtk::GameWindow& game) {
  int width = 0;
  int height = 0;
  gtk_window_get_size(game.Window(), &width, &height);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(GTK_WIDGET(game.Window()), &allocation);
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (allocation.width != width || allocation.height != height)
    size += " (allocated " + std::to_string(allocation.width) + "x" + std::to_string(allocation.height) + ")";
  return size + ", close button at " + std::to_string(game.CloseLeft());
}

std::string Expected(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height) + ", close button at " +
         std::to_string(width - 31);
}

TEST(GameWindow, FullNormalAndFullScreen) {
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  // The virtual display is 1280x1024 and has no panel: the work area is the whole screen.
  const std::string full = Expected(1280, 1024);
  EXPECT_TRUE(WaitFor([&] { return Arrived(game) == full; })) << Arrived(game);
  EXPECT_TRUE(game.FullMode());
  EXPECT_EQ(game.PaymentLeft(), 1280 - 334);

  // Each toggle moves the window at once and resizes it when GTK next lays it out. The display's sync
  // brings the move's configure, which still carries the old size, back before that, as a busy machine
  // or a window manager may: the new size must arrive all the same.
  GdkDisplay* display = gdk_display_get_default();
  game.ToggleNormalFull();
  gdk_display_sync(display);
  EXPECT_FALSE(game.FullMode());
  EXPECT_TRUE(WaitFor([&] {
    return Arrived(game) == Expected(art::GameNormalSize.width, art::GameNormalSize.height);
  })) << Arrived(game);

  game.ToggleNormalFull();
  gdk_display_sync(display);
  EXPECT_TRUE(game.FullMode());
  EXPECT_TRUE(WaitFor([&] { return Arrived(game) == full; })) << Arrived(game);

  game.ToggleNormalFull();
  ASSERT_TRUE(WaitFor([&] {
    return Arrived(game) == Expected(art::GameNormalSize.width, art::GameNormalSize.height);
  })) << Arrived(game);
  game.ToggleFullScreen();
  gdk_display_sync(display);
  EXPECT_TRUE(game.FullMode()) << "full screen is full size";
  EXPECT_FALSE(game.TitleBarShown());
  EXPECT_TRUE(WaitFor([&] { return Arrived(game) == full; })) << Arrived(game);
  game.ToggleFullScreen();
  EXPECT_TRUE(game.TitleBarShown());
}

}  // namespace

namespace {

using namespace test_support;

// Under a window manager and beside a panel that keeps its strip of the screen: full size is the
// desktop's maximised state (the panel stays), full screen its full-screen state (the whole monitor,
// _NET_WM_STATE_FULLSCREEN set), normal size 1000x700.
TEST(GameWindow, UnderAWindowManagerFullIsMaximisedAndF11IsFullScreen) {
  const std::string config = std::string(g_get_home_dir()) + "/tint2rc";
  ASSERT_TRUE(g_file_set_contents(config.c_str(),
                                  "panel_items = S\npanel_size = 100% 40\npanel_position = bottom center "
                                  "horizontal\nstrut_policy = follow_size\n",
                                  -1, nullptr));
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  Companion panel({"tint2", "-c", config});
  GdkDisplay* display = gdk_display_get_default();
  GdkRectangle area{};
  // As below: a panel's first start and GDK's 15 s look at the window manager's work area.
  ASSERT_TRUE(WaitFor(
      [&] {
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, 0), &area);
        return area.height == 1024 - 40;
      },
      60s))
      << "the panel keeps its strip: " << area.height;

  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  const auto size = [&] {
    int width = 0;
    int height = 0;
    gtk_window_get_size(game.Window(), &width, &height);
    return std::to_string(width) + "x" + std::to_string(height);
  };
  const auto state = [&](GdkWindowState bit) { return (game.DesktopState() & bit) != 0; };
  const std::string workArea = std::to_string(area.width) + "x" + std::to_string(area.height);
  program.HandOff("about:blank");
  EXPECT_TRUE(WaitFor([&] { return state(GDK_WINDOW_STATE_MAXIMIZED) && size() == workArea; })) << size();

  game.ToggleFullScreen();
  EXPECT_FALSE(game.TitleBarShown());
  EXPECT_TRUE(WaitFor([&] { return state(GDK_WINDOW_STATE_FULLSCREEN) && size() == "1280x1024"; })) << size();
  // The window manager's own record, as panels and other programs read it.
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(game.Window())));
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(x, xid, XInternAtom(x, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM, &type,
                               &format, &items, &after, &data),
            Success);
  bool fullScreen = false;
  for (unsigned long i = 0; i < items; ++i)
    fullScreen |= reinterpret_cast<Atom*>(data)[i] == XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
  if (data) XFree(data);
  EXPECT_TRUE(fullScreen);

  game.ToggleFullScreen();
  EXPECT_TRUE(game.TitleBarShown());
  EXPECT_TRUE(WaitFor([&] {
    return !state(GDK_WINDOW_STATE_FULLSCREEN) && state(GDK_WINDOW_STATE_MAXIMIZED) && size() == workArea;
  })) << size();

  // Normal size goes where the game window was built, never shown there: its 1200x700 in the middle of
  // the 1280x984 work area.
  const auto place = [&] {
    int left = 0;
    int top = 0;
    gtk_window_get_position(game.Window(), &left, &top);
    return size() + " at " + std::to_string(left) + "," + std::to_string(top);
  };
  game.ToggleNormalFull();
  EXPECT_TRUE(WaitFor([&] { return !state(GDK_WINDOW_STATE_MAXIMIZED) && place() == "1000x700 at 40,142"; }))
      << place();
  game.ToggleNormalFull();
  EXPECT_TRUE(WaitFor([&] { return state(GDK_WINDOW_STATE_MAXIMIZED) && size() == workArea; })) << size();
}

}  // namespace

namespace {

// A work area smaller than the launcher (a small screen, or GDK_SCALE=2 on a screen below 2400x1400):
// the launcher is laid out at the highest density at which it fits, aspect kept, so that its minimise
// and close buttons stay on the screen. Here a panel 400 pixels high leaves 1280x624: 85 DPI, 1063x620.
TEST(Launcher, ScaledDownToFitASmallWorkArea) {
  const std::string config = std::string(g_get_home_dir()) + "/tint2rc";
  ASSERT_TRUE(g_file_set_contents(config.c_str(),
                                  "panel_items = S\npanel_size = 100% 400\npanel_position = bottom center "
                                  "horizontal\nstrut_policy = follow_size\n",
                                  -1, nullptr));
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  Companion panel({"tint2", "-c", config});
  GdkRectangle area{};
  // A panel's first start in a fresh home can take long, and GDK looks for a window manager's work
  // area again only every 15 s: the wait covers both.
  ASSERT_TRUE(WaitFor(
      [&] {
        gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
        return area.height == 624;
      },
      60s))
      << area.height;

  gtk::Program program(TestFolders());
  gtk::LauncherWindow& launcher = program.Launcher();
  EXPECT_EQ(launcher.LayoutDpi(), 85);
  launcher.Show();
  GtkWidget* window = GTK_WIDGET(launcher.Window());
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(window); }));
  EXPECT_TRUE(WaitFor([&] {
    return gtk_widget_get_allocated_width(window) == 1063 && gtk_widget_get_allocated_height(window) == 620;
  })) << gtk_widget_get_allocated_width(window)
      << "x" << gtk_widget_get_allocated_height(window);
  int left = 0;
  int top = 0;
  ASSERT_TRUE(WaitFor([&] {
    gdk_window_get_root_origin(gtk_widget_get_window(window), &left, &top);
    return top + 620 <= area.y + area.height;
  })) << "inside the work area: top "
      << top;
  EXPECT_GE(left, area.x);
  EXPECT_LE(left + 1063, area.x + area.width);
  // The buttons at their places scaled by the same rule (edges to the nearest pixel).
  for (const auto& [name, place] : {std::pair{"QuitButton", core::ScaledBounds{937, 63, 39, 26}},
                                    std::pair{"MinimiseButton", core::ScaledBounds{885, 63, 39, 26}}}) {
    SCOPED_TRACE(name);
    GtkAllocation at{};
    gtk_widget_get_allocation(launcher.Button(name)->Widget(), &at);
    EXPECT_EQ(at.x, place.left);
    EXPECT_EQ(at.y, place.top);
    EXPECT_EQ(at.width, place.width);
    EXPECT_EQ(at.height, place.height);
  }
  // The page is laid out at the same density.
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(launcher.Browser()), 85 / 96.0);
}

}  // namespace

namespace {

// A scaled screen (GDK_SCALE=2) draws from the finer artwork, not the 96-DPI pictures enlarged: every
// scale is built in, and each measures its 96-DPI size, so layouts need not know which one is used.
TEST(Artwork, TheFinerDrawingsAreBuiltInAndMeasureTheir96DpiSize) {
  for (const int scale : {100, 150, 200}) {
    SCOPED_TRACE(scale);
    for (const art::Picture& picture : {art::LauncherSkin, art::BarCloseButton, art::TitleBarBackground}) {
      SCOPED_TRACE(picture.file);
      const gtk::CairoSurfacePtr drawn = gtk::LoadPicture(picture.file, scale);
      EXPECT_EQ(cairo_image_surface_get_width(drawn.get()),
                core::ScaleToDpi(picture.width, 96 * scale / 100));
      EXPECT_EQ(cairo_image_surface_get_height(drawn.get()),
                core::ScaleToDpi(picture.height, 96 * scale / 100));
      // To within the drawing's rounding to whole pixels.
      EXPECT_NEAR(gtk::PictureWidth(drawn.get()), picture.width, 0.5);
      EXPECT_NEAR(gtk::PictureHeight(drawn.get()), picture.height, 0.5);
    }
  }
  EXPECT_EQ(gtk::ArtworkScaleForDisplay(), 100) << "the test's display is not scaled";
}

}  // namespace

}  // namespace sljy::gtk
