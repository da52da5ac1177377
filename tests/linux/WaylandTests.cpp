// The launcher on a Wayland desktop: weston, started by this test program's main inside the virtual X
// display, with no tray host and no global-shortcuts portal on the test's bus. Keys are pressed for real:
// xdotool types into weston's X window and weston hands them to the focused Wayland window.
#include <gtest/gtest.h>
#include <gdk/gdkwayland.h>
#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "linux/GameWindow.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/StandInTrayHost.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

// A key pressed on weston's seat: into its X window, which has had the display's focus since before the
// test began (the test's main gives it), and which weston passes to its focused window.
bool PressOnWeston(const char* key) { return RunQuietly({"xdotool", "key", key}); }

// Weston's desktop shell, still starting beside the test, can take the seat's focus from the new window
// for a moment and give it back; a key typed then never reaches a window. It is typed again only when
// the window has not had it within three seconds.
bool TypeIntoWindow(GtkWidget* window, guint keyval, const char* key) {
  struct Seen {
    guint keyval;
    bool pressed = false;
  } seen{keyval};
  // "event" comes before the window's own key handler, which ends the key's emission.
  const gulong handler =
      g_signal_connect(window, "event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, Seen* seen) -> gboolean {
                         if (event->type == GDK_KEY_PRESS && event->key.keyval == seen->keyval)
                           seen->pressed = true;
                         return FALSE;
                       }),
                       &seen);
  bool typed = false;
  for (int attempt = 0; attempt < 3 && !typed; ++attempt)
    typed = PressOnWeston(key) && WaitFor([&] { return seen.pressed; }, 3s);
  g_signal_handler_disconnect(window, handler);
  return typed;
}

TEST(Wayland, TheDisplayIsWaylandWithNoTrayAndNoGlobalKeys) {
  ASSERT_TRUE(GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()));
  gtk::Program program(TestFolders());
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return program.Game().Visible(); }));
  WaitFor([] { return false; }, 300ms);  // the bus's answers arrive
  EXPECT_EQ(program.TrayIcon().FindHost(), gtk::TrayHost::Absent) << "no XEmbed tray on Wayland";
}

// With no tray host the boss key must not hide the window (the process would run on with no window and no
// icon): it minimises, silences the game and comes back with the next F10. Nothing is printed on the way.
TEST(Wayland, F10MinimisesTheGameWhereNoTrayWouldShowItsIcon) {
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  ASSERT_TRUE(WaitFor([&] { return gtk_window_is_active(game.Window()); }))
      << "weston gives the new window the focus";

  ConsoleRecord console;
  ASSERT_TRUE(TypeIntoWindow(GTK_WIDGET(game.Window()), GDK_KEY_F10, "F10"));
  ASSERT_TRUE(WaitFor([&] { return game.BossMinimised(); })) << "the window's own F10";
  EXPECT_TRUE(game.Visible()) << "never hidden where no icon could show";
  EXPECT_FALSE(program.TrayIcon().Shown());
  EXPECT_TRUE(webkit_web_view_get_is_muted(game.Browser()));
  WaitFor([] { return false; }, 300ms);

  // The player brings it back from the desktop's own window list; F10 from elsewhere does the same where
  // the desktop grants global keys.
  game.BossKeyToggle();
  EXPECT_FALSE(game.BossMinimised());
  EXPECT_FALSE(webkit_web_view_get_is_muted(game.Browser()));
  WaitFor([] { return false; }, 300ms);
  EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
}

// A StatusNotifierItem panel takes the game into its tray; when the panel goes away, no embedded icon can
// stand in on Wayland, so the game comes back, minimised, and GTK is not asked for one.
TEST(Wayland, WhenThePanelGoesTheGameComesBackFromItsTray) {
  auto host = std::make_unique<StandInTrayHost>();
  ASSERT_TRUE(host->Ready());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));

  ConsoleRecord console;
  game.BossKey();
  EXPECT_FALSE(game.Visible());
  ASSERT_TRUE(WaitFor([&] { return !host->itemService.empty() && program.TrayIcon().Seen(); }));

  host.reset();
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); }, 5s)) << "back when the panel went";
  EXPECT_TRUE(game.BossMinimised());
  EXPECT_FALSE(program.TrayIcon().Shown());
  WaitFor([] { return false; }, 1s);  // an embedded icon asked of GTK would complain by now
  EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
}

// The colour the player sees at a point of weston's output: weston draws into its window on the test's
// virtual X display, at the screen's top left.
std::string ScreenColour(int x, int y) {
  const std::string crop = "1x1+" + std::to_string(x) + "+" + std::to_string(y);
  const std::string text = CommandOutput({"import", "-window", "root", "-crop", crop.c_str(), "txt:-"});
  // After the enumeration's header line: "0,0: (r,g,b)  #RRGGBB  name".
  const std::size_t hash = text.find('#', text.find('\n'));
  return hash == std::string::npos ? "" : text.substr(hash, 7);
}

// weston has no task list and no tray: a game minimised by F10 comes back when the player starts the
// launcher again. A Wayland client cannot take its window out of the minimised state itself.
TEST(Wayland, AnotherStartBringsBackTheGameThatF10Minimised) {
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return gtk_window_is_active(game.Window()); }));
  ASSERT_TRUE(WaitFor([&] { return game.DesktopState() & GDK_WINDOW_STATE_MAXIMIZED; }));
  WaitFor([] { return false; }, 500ms);  // drawn
  // Looked at twice a second: each look holds the X server, and weston with it.
  const auto colourBecomes = [](const std::function<bool(const std::string&)>& wanted) {
    for (int look = 0; look < 10; ++look) {
      WaitFor([] { return false; }, 500ms);
      if (wanted(ScreenColour(640, 500))) return true;
    }
    return false;
  };
  const std::string shown = ScreenColour(640, 500);

  ASSERT_TRUE(TypeIntoWindow(GTK_WIDGET(game.Window()), GDK_KEY_F10, "F10"));
  ASSERT_TRUE(WaitFor([&] { return game.BossMinimised(); }));
  ASSERT_TRUE(colourBecomes([&](const std::string& colour) { return colour != shown; }))
      << "weston took the window off its output";
  // weston's desktop, where the window was.
  const std::string desktop = ScreenColour(640, 500);

  program.BringToFront();  // what the second start asks of the running launcher
  EXPECT_TRUE(colourBecomes([&](const std::string& colour) { return colour != desktop; }))
      << "the game is back in front of weston's desktop (" << desktop << ")";
  EXPECT_FALSE(game.BossMinimised());
  EXPECT_FALSE(webkit_web_view_get_is_muted(game.Browser()));
  EXPECT_TRUE(WaitFor([&] { return game.DesktopState() & GDK_WINDOW_STATE_MAXIMIZED; })) << "still full size";
  EXPECT_TRUE(WaitFor([&] { return gtk_window_is_active(game.Window()); })) << "with the keyboard";
}

// Full size is the compositor's maximised state and F11 its full screen: a Wayland client cannot place
// itself, so both are asked of the compositor, and the window fits the output either way.
TEST(Wayland, FullIsMaximisedAndF11IsFullScreen) {
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  const auto state = [&](GdkWindowState bit) { return (game.DesktopState() & bit) != 0; };
  const auto size = [&] {
    int width = 0;
    int height = 0;
    gtk_window_get_size(game.Window(), &width, &height);
    return std::to_string(width) + "x" + std::to_string(height);
  };
  const auto described = [&] {
    return size() + ", desktop state " + std::to_string(static_cast<int>(game.DesktopState())) +
           (game.TitleBarShown() ? ", title bar" : "");
  };
  ConsoleRecord console;
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible() && state(GDK_WINDOW_STATE_MAXIMIZED); })) << described();
  // The compositor's shell keeps a panel that GDK's work area does not know of: maximised is the whole
  // width of the test's 1280x1000 output, taller than the normal size and at most the whole height.
  int width = 0;
  int height = 0;
  const auto maximised = [&] {
    gtk_window_get_size(game.Window(), &width, &height);
    return state(GDK_WINDOW_STATE_MAXIMIZED) && width == 1280 && height > art::GameNormalSize.height &&
           height <= 1000;
  };
  EXPECT_TRUE(WaitFor(maximised)) << described();
  const std::string full = size();

  ASSERT_TRUE(WaitFor([&] { return gtk_window_is_active(game.Window()); }));
  ASSERT_TRUE(TypeIntoWindow(GTK_WIDGET(game.Window()), GDK_KEY_F11, "F11"));
  EXPECT_TRUE(WaitFor([&] { return state(GDK_WINDOW_STATE_FULLSCREEN) && size() == "1280x1000"; }))
      << described();
  EXPECT_FALSE(game.TitleBarShown());
  // As a player would, F11 again once the full screen has been drawn: weston 10 drops the way back that
  // arrives before the window has answered the way in.
  WaitFor([] { return false; }, 1s);
  ASSERT_TRUE(TypeIntoWindow(GTK_WIDGET(game.Window()), GDK_KEY_F11, "F11"));
  EXPECT_TRUE(WaitFor([&] { return !state(GDK_WINDOW_STATE_FULLSCREEN) && maximised() && size() == full; }))
      << described();
  EXPECT_TRUE(game.TitleBarShown());

  game.ToggleNormalFull();
  EXPECT_TRUE(WaitFor([&] { return !state(GDK_WINDOW_STATE_MAXIMIZED) && size() == "1000x700"; }))
      << described();
  // Again once the normal size has been drawn, for the same reason as F11's way back above.
  WaitFor([] { return false; }, 1s);
  game.ToggleNormalFull();
  EXPECT_TRUE(WaitFor([&] { return maximised() && size() == full; })) << described();
  EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
}

}  // namespace

}  // namespace sljy::gtk
