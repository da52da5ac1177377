// The launcher as an X11 program on a Wayland desktop: GTK on weston's Xwayland, whose X window manager
// (weston's own) ignores a minimise request and places windows as weston does.
#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <gdk/gdkx.h>

#include <string>

#include "linux/GameWindow.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

std::string Placement(GtkWindow* window) {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  int rootX = 0;
  int rootY = 0;
  if (surface) gdk_window_get_origin(surface, &rootX, &rootY);
  return std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(rootX) + "," +
         std::to_string(rootY);
}

TEST(Xwayland, TheDisplayIsXwaylandUnderWestonsWindowManager) {
  ASSERT_TRUE(GDK_IS_X11_DISPLAY(gdk_display_get_default()));
  EXPECT_TRUE(WaitForWindowManager());
}

// weston's X window manager leaves a window that asks to be minimised where it is: F10 there hides the
// game rather than leave it on the screen; F10 again brings it back.
TEST(Xwayland, F10HidesTheGameWhereTheDesktopIgnoresMinimising) {
  ASSERT_TRUE(WaitForWindowManager());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible() && gtk_widget_get_mapped(GTK_WIDGET(game.Window())); }));
  ASSERT_TRUE(WaitFor([&] { return game.DesktopState() & GDK_WINDOW_STATE_MAXIMIZED; }));
  WaitFor([] { return false; }, 1s);  // settled
  ASSERT_EQ(program.TrayIcon().FindHost(), gtk::TrayHost::Absent);
  const std::string before = Placement(game.Window());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    game.BossKeyToggle();
    EXPECT_TRUE(game.BossMinimised());
    EXPECT_TRUE(webkit_web_view_get_is_muted(game.Browser()));
    EXPECT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(GTK_WIDGET(game.Window())); }, 5s))
        << "off the screen: " << Placement(game.Window());

    game.BossKeyToggle();
    EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(game.Window())); }, 5s));
    EXPECT_FALSE(game.BossMinimised());
    EXPECT_FALSE(webkit_web_view_get_is_muted(game.Browser()));
    // The same size; weston places the maximised window again, at the top left of its work area.
    EXPECT_TRUE(WaitFor(
        [&] {
          return Placement(game.Window()).substr(0, before.find(' ')) == before.substr(0, before.find(' '));
        },
        5s))
        << Placement(game.Window()) << " for " << before;
  }
}

// Leaving full screen (F11) puts the window back over the work area, every time; weston's X window
// manager alone puts a maximised window back 32 px further up and to the left at each round, half off
// the screen.
TEST(Xwayland, LeavingFullScreenPutsTheWindowBackOverTheWorkArea) {
  ASSERT_TRUE(WaitForWindowManager());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible() && gtk_widget_get_mapped(GTK_WIDGET(game.Window())); }));
  ASSERT_TRUE(WaitFor([&] { return game.DesktopState() & GDK_WINDOW_STATE_MAXIMIZED; }));
  WaitFor([] { return false; }, 1s);  // settled
  const std::string workArea = Placement(game.Window());

  // From full size, and from normal size, which F11 leaves at full size.
  for (const bool full : {true, true, true, false, true}) {
    SCOPED_TRACE(std::string(full ? "from full size, " : "from normal size, ") +
                 "before: " + Placement(game.Window()));
    if (game.FullMode() != full) {
      game.ToggleNormalFull();
      WaitFor([] { return false; }, 1s);
    }
    game.ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return game.DesktopState() & GDK_WINDOW_STATE_FULLSCREEN; }, 5s));
    WaitFor([] { return false; }, 500ms);
    game.ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return !(game.DesktopState() & GDK_WINDOW_STATE_FULLSCREEN); }, 5s));
    EXPECT_TRUE(WaitFor([&] { return Placement(game.Window()) == workArea; }, 5s))
        << Placement(game.Window()) << " for " << workArea;
    EXPECT_TRUE(game.FullMode());
    EXPECT_TRUE(game.TitleBarShown());
  }
}

// The way back that works on every desktop: another start brings the game that F10 hid.
TEST(Xwayland, AnotherStartBringsBackTheGameThatF10Hid) {
  ASSERT_TRUE(WaitForWindowManager());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible() && gtk_widget_get_mapped(GTK_WIDGET(game.Window())); }));
  WaitFor([] { return false; }, 1s);  // settled
  const std::string before = Placement(game.Window());

  for (const char* token : {"", "sljy-test_TIME12345"}) {
    SCOPED_TRACE(std::string("token: ") + token);
    game.BossKeyToggle();
    ASSERT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(GTK_WIDGET(game.Window())); }, 5s));
    program.BringToFront(token);
    EXPECT_TRUE(WaitFor(
        [&] {
          GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(game.Window()));
          return gtk_widget_get_mapped(GTK_WIDGET(game.Window())) && surface &&
                 !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) &&
                 Placement(game.Window()) == before;
        },
        5s))
        << Placement(game.Window()) << " for " << before;
    EXPECT_FALSE(game.BossMinimised());
    EXPECT_FALSE(webkit_web_view_get_is_muted(game.Browser()));
    // Still there a moment later: the check that hides an ignored minimise has gone with it.
    WaitFor([] { return false; }, 1500ms);
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(game.Window())));
  }
}

}  // namespace

}  // namespace sljy::gtk
