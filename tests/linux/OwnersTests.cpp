// The owners of what GLib and GTK hand out: a handler goes with its receiver, whichever of the two
// goes first; a source is removed once, and not at all when it has run its course; a widget goes off
// GTK's lists and out of memory with its owner. A critical from GLib is a fault here as well.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/Owners.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

// A receiver of a button's "clicked": counts the clicks it hears.
struct Receiver {
  int clicks = 0;
  SignalConnection connection;

  void Listen(GtkWidget* button) {
    connection = Connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) noexcept {
                           ++static_cast<Receiver*>(self)->clicks;
                         }),
                         this);
  }
};

// Whether a handler with this data is connected to the instance.
bool Connected(gpointer instance, gpointer data) {
  return g_signal_handler_find(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data) != 0;
}

// Whether the object has been finalized since this was made.
class Finalized {
 public:
  explicit Finalized(gpointer object) : object_(G_OBJECT(object)) {
    g_object_weak_ref(object_, &Notify, &gone_);
  }
  ~Finalized() {
    if (!gone_) g_object_weak_unref(object_, &Notify, &gone_);
  }
  Finalized(const Finalized&) = delete;
  Finalized& operator=(const Finalized&) = delete;
  bool operator()() const { return gone_; }

 private:
  static void Notify(gpointer gone, GObject*) { *static_cast<bool*>(gone) = true; }
  GObject* object_;
  bool gone_ = false;
};

TEST(Owners, AHandlerGoesWithItsReceiverWhicheverGoesFirst) {
  enum class First { Receiver, DestroyedEmitter, FinalizedEmitter };
  for (const First first : {First::Receiver, First::DestroyedEmitter, First::FinalizedEmitter}) {
    SCOPED_TRACE(static_cast<int>(first));
    ConsoleRecord console;
    GtkWidget* button = g_object_ref_sink(gtk_button_new());
    std::optional<Receiver> receiver(std::in_place);  // its place stays, to be looked for among the handlers
    receiver->Listen(button);
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(receiver->clicks, 1);
    const gpointer data = &*receiver;
    switch (first) {
      case First::Receiver:
        receiver.reset();
        EXPECT_FALSE(Connected(button, data)) << "a click now would reach a receiver that has gone";
        break;
      case First::DestroyedEmitter:
        gtk_widget_destroy(button);  // still referenced here, its handlers gone
        receiver.reset();
        break;
      case First::FinalizedEmitter:
        g_object_unref(std::exchange(button, nullptr));
        receiver.reset();
        break;
    }
    if (button) g_object_unref(button);
    EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
  }
}

TEST(Owners, AConnectionDisconnectsItsOwnHandlerOnlyAndOnceMovedFromItsNewOwner) {
  GtkWidget* button = g_object_ref_sink(gtk_button_new());
  Receiver kept;
  kept.Listen(button);
  Receiver moved;
  moved.Listen(button);
  SignalConnection holder = std::move(moved.connection);
  moved.connection.reset();
  EXPECT_TRUE(Connected(button, &moved)) << "the moved-from owner holds nothing";
  holder.reset();
  EXPECT_FALSE(Connected(button, &moved));
  gtk_button_clicked(GTK_BUTTON(button));
  EXPECT_EQ(kept.clicks, 1) << "another receiver's handler stays";
  EXPECT_EQ(moved.clicks, 0);
  g_object_unref(button);
}

TEST(Owners, ASourceGoesWithItsOwnerAndOnlyOnce) {
  ConsoleRecord console;
  int runs = 0;
  const GSourceFunc count = [](gpointer runs) noexcept -> gboolean {
    ++*static_cast<int*>(runs);
    return G_SOURCE_REMOVE;
  };
  { SourceId pending(g_idle_add(count, &runs)); }
  WaitFor([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(runs, 0) << "removed with its owner";

  {
    // Run its course and gone by itself: the owner, which was never told, has nothing to remove.
    SourceId done(g_idle_add(count, &runs));
    ASSERT_TRUE(WaitFor([&] { return runs == 1; }));
  }
  SourceId moved(g_timeout_add_seconds(60, count, &runs));
  SourceId target;
  target = std::move(moved);
  EXPECT_FALSE(moved);
  EXPECT_TRUE(target);
  target.reset();
  EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
}

TEST(Owners, AnOwnedWidgetIsDestroyedAndFreed) {
  struct Case {
    const char* name;
    GtkWidget* (*make)();
  };
  const Case cases[] = {
      {"a top-level window, which GTK also holds", [] { return gtk_window_new(GTK_WINDOW_TOPLEVEL); }},
      {"a floating menu", [] { return gtk_menu_new(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRecord console;
    bool destroyed = false;
    std::unique_ptr<Finalized> finalized;
    {
      const WidgetPtr widget = AdoptWidget(c.make());
      EXPECT_FALSE(g_object_is_floating(widget.get()));
      finalized = std::make_unique<Finalized>(widget.get());
      g_signal_connect(widget.get(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer seen) noexcept {
                         *static_cast<bool*>(seen) = true;
                       }),
                       &destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE((*finalized)()) << "no reference left behind";
    EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
  }
}

// The program's windows and the tray's menu leave nothing behind, made and taken apart again and again.
TEST(Owners, TheProgramsWindowsAndMenuAreFreedWithIt) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<Finalized> game;
    std::unique_ptr<Finalized> launcher;
    std::unique_ptr<Finalized> menu;
    GList* before = gtk_window_list_toplevels();
    const guint toplevels = g_list_length(before);
    g_list_free(before);
    {
      Program program(TestFolders());
      game = std::make_unique<Finalized>(program.Game().Window());
      launcher = std::make_unique<Finalized>(program.Launcher().Window());
      menu = std::make_unique<Finalized>(program.TrayIcon().Menu());
      program.Launcher().Show();
      ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(program.Launcher().Window())); }));
    }
    GList* after = gtk_window_list_toplevels();
    EXPECT_EQ(g_list_length(after), toplevels);
    g_list_free(after);
    EXPECT_TRUE(WaitFor([&] { return (*game)() && (*launcher)() && (*menu)(); }, std::chrono::seconds(5)))
        << "game " << (*game)() << ", launcher " << (*launcher)() << ", menu " << (*menu)();
  }
}

}  // namespace

}  // namespace sljy::gtk
