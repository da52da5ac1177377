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

// A game window over the work area, settled, on weston's Xwayland.
class GameOnXwayland : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitForWindowManager());
    program_.HandOff("about:blank");
    ASSERT_TRUE(
        WaitFor([&] { return game_.Visible() && gtk_widget_get_mapped(GTK_WIDGET(game_.Window())); }));
    ASSERT_TRUE(WaitFor([&] { return game_.DesktopState() & GDK_WINDOW_STATE_MAXIMIZED; }));
    WaitFor([] { return false; }, 1s);  // settled
  }

  gtk::Program program_{TestFolders()};
  gtk::GameWindow& game_ = program_.Game();
};

// weston's X window manager leaves a window that asks to be minimised where it is: F10 there hides the
// game rather than leave it on the screen; F10 again brings it back.
TEST_F(GameOnXwayland, F10HidesTheGameWhereTheDesktopIgnoresMinimising) {
  ASSERT_EQ(program_.TrayIcon().FindHost(), gtk::TrayHost::Absent);
  const std::string before = Placement(game_.Window());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    game_.BossKeyToggle();
    EXPECT_TRUE(game_.BossMinimised());
    EXPECT_TRUE(webkit_web_view_get_is_muted(game_.Browser()));
    EXPECT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(GTK_WIDGET(game_.Window())); }, 5s))
        << "off the screen: " << Placement(game_.Window());

    game_.BossKeyToggle();
    EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(game_.Window())); }, 5s));
    EXPECT_FALSE(game_.BossMinimised());
    EXPECT_FALSE(webkit_web_view_get_is_muted(game_.Browser()));
    // The same size; weston places the maximised window again, at the top left of its work area.
    EXPECT_TRUE(WaitFor(
        [&] {
          return Placement(game_.Window()).substr(0, before.find(' ')) == before.substr(0, before.find(' '));
        },
        5s))
        << Placement(game_.Window()) << " for " << before;
  }
}

// Leaving full screen (F11) puts the window back over the work area, every time; weston's X window
// manager alone puts a maximised window back 32 px further up and to the left at each round, half off
// the screen.
TEST_F(GameOnXwayland, LeavingFullScreenPutsTheWindowBackOverTheWorkArea) {
  const std::string workArea = Placement(game_.Window());

  // From full size, and from normal size, which F11 leaves at full size.
  for (const bool full : {true, true, true, false, true}) {
    SCOPED_TRACE(std::string(full ? "from full size, " : "from normal size, ") +
                 "before: " + Placement(game_.Window()));
    if (game_.FullMode() != full) {
      game_.ToggleNormalFull();
      WaitFor([] { return false; }, 1s);
    }
    game_.ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return game_.DesktopState() & GDK_WINDOW_STATE_FULLSCREEN; }, 5s));
    WaitFor([] { return false; }, 500ms);
    game_.ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return !(game_.DesktopState() & GDK_WINDOW_STATE_FULLSCREEN); }, 5s));
    EXPECT_TRUE(WaitFor([&] { return Placement(game_.Window()) == workArea; }, 5s))
        << Placement(game_.Window()) << " for " << workArea;
    EXPECT_TRUE(game_.FullMode());
    EXPECT_TRUE(game_.TitleBarShown());
  }
}

// The way back that works on every desktop: another start brings the game that F10 hid.
TEST_F(GameOnXwayland, AnotherStartBringsBackTheGameThatF10Hid) {
  const std::string before = Placement(game_.Window());

  for (const char* token : {"", "sljy-test_TIME12345"}) {
    SCOPED_TRACE(std::string("token: ") + token);
    game_.BossKeyToggle();
    ASSERT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(GTK_WIDGET(game_.Window())); }, 5s));
    program_.BringToFront(token);
    EXPECT_TRUE(WaitFor(
        [&] {
          GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(game_.Window()));
          return gtk_widget_get_mapped(GTK_WIDGET(game_.Window())) && surface &&
                 !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) &&
                 Placement(game_.Window()) == before;
        },
        5s))
        << Placement(game_.Window()) << " for " << before;
    EXPECT_FALSE(game_.BossMinimised());
    EXPECT_FALSE(webkit_web_view_get_is_muted(game_.Browser()));
    // Still there a moment later: the check that hides an ignored minimise has gone with it.
    WaitFor([] { return false; }, 1500ms);
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(game_.Window())));
  }
}

}  // namespace

}  // namespace sljy::gtk
