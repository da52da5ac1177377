// The tray icon against a stand-in StatusNotifierItem host on the test's private session bus, against a
// real XEmbed tray (tint2) on the test's display, and with no tray at all, where the boss key minimises.
#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProductNames.h"
#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/Owners.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/StandInTrayHost.h"
#include "tests/linux/Support.h"
#include "tests/linux/XfcePanel.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

std::string Text(GDBusProxy* item, const char* property) {
  GVariant* value = g_dbus_proxy_get_cached_property(item, property);
  if (!value) return "<none>";
  std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr)
                     : g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                         ? g_variant_get_string(value, nullptr)
                         : "<other>";
  g_variant_unref(value);
  return text;
}

TEST(Tray, TheIconIsThereOnlyWhileInTheTrayAndActivatingItRestores) {
  StandInTrayHost host;
  ASSERT_TRUE(host.Connection());
  ASSERT_TRUE(host.Ready());

  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  WaitFor([] { return false; }, 300ms);
  EXPECT_TRUE(host.itemService.empty()) << "no icon while the game shows";
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));

  game.BossKey();
  EXPECT_FALSE(game.Visible());
  ASSERT_TRUE(WaitFor([&] { return !host.itemService.empty(); })) << "the item registers with the tray host";
  gtk::GObjectPtr<GDBusProxy> item;
  ASSERT_TRUE(WaitFor([&] {
    item = host.Item();
    return item && Text(item.get(), "Status") == "Active";
  }));
  EXPECT_NE(Text(item.get(), "Menu"), "<none>") << "the menu is offered";
  // Hosts that follow ItemIsMenu (xfce4-panel, KDE Plasma) answer a left click with Activate only when
  // the item says it is not a menu.
  GVariant* isMenu = g_dbus_proxy_get_cached_property(item.get(), "ItemIsMenu");
  ASSERT_TRUE(isMenu && g_variant_is_of_type(isMenu, G_VARIANT_TYPE_BOOLEAN));
  EXPECT_FALSE(g_variant_get_boolean(isMenu));
  g_variant_unref(isMenu);
  EXPECT_TRUE(WaitFor([&] { return program.TrayIcon().Seen(); })) << "the host took the icon";

  // Activating the item (a click or double click on the panel) brings the game back.
  g_dbus_proxy_call(item.get(), "Activate", g_variant_new("(ii)", 0, 0), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                    nullptr, nullptr);
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); }));
  EXPECT_FALSE(program.TrayIcon().Shown());
  // And the item leaves the bus: nothing of the program stays in the tray.
  EXPECT_TRUE(WaitFor([&] {
    gtk::GObjectPtr<GDBusProxy> gone = host.Item();
    return !gone || Text(gone.get(), "Status") == "<none>";
  }));

  // Panels that keep the left click for the menu activate the item by its secondary action (a middle
  // click): that restores too.
  game.BossKey();
  ASSERT_FALSE(game.Visible());
  ASSERT_TRUE(WaitFor([&] {
    item = host.Item();
    return item && Text(item.get(), "Status") == "Active";
  }));
  g_dbus_proxy_call(item.get(), "SecondaryActivate", g_variant_new("(ii)", 0, 0), G_DBUS_CALL_FLAGS_NONE, -1,
                    nullptr, nullptr, nullptr);
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); }));
}

// Another program on the session bus, with a connection of its own.
gtk::GObjectPtr<GDBusConnection> ForeignConnection() {
  gtk::GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!address) return {};
  return gtk::GObjectPtr<GDBusConnection>(g_dbus_connection_new_for_address_sync(
      address.get(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
}

// Calls `method` on `path` of the program's connection and waits for the answer (served by this very
// process's main loop).
void CallAndWait(GDBusConnection* from, const std::string& to, const std::string& path, const char* interface,
                 const char* method) {
  bool done = false;
  g_dbus_connection_call(
      from, to.c_str(), path.c_str(), interface, method, g_variant_new("(ii)", 0, 0), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        gtk::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
        *static_cast<bool*>(data) = true;
      },
      &done);
  EXPECT_TRUE(WaitFor([&] { return done; }));
}

// Only an activation of the icon's own object counts: a call from anyone else to another object of the
// program, or to the icon's object by another interface, does not bring the game back.
TEST(Tray, OnlyTheIconsOwnObjectRestoresTheGame) {
  StandInTrayHost host;
  ASSERT_TRUE(host.Ready());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
  game.BossKey();
  ASSERT_FALSE(game.Visible());
  ASSERT_TRUE(WaitFor([&] { return !host.itemService.empty(); }));
  ASSERT_EQ(host.itemPath.front(), '/');
  const gtk::GObjectPtr<GDBusConnection> foreign = ForeignConnection();
  ASSERT_TRUE(foreign);

  struct Call {
    std::string path;
    const char* interface;
    const char* method;
  };
  const Call calls[] = {
      {"/", "org.kde.StatusNotifierItem", "Activate"},
      {"/MenuBar", "org.kde.StatusNotifierItem", "Activate"},
      {host.itemPath + "/Menu", "org.kde.StatusNotifierItem", "SecondaryActivate"},
      {core::names::kApplicationPath, "org.kde.StatusNotifierItem", "Activate"},
      {host.itemPath, "org.freedesktop.StatusNotifierItem", "Activate"},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.path + " " + call.interface + "." + call.method);
    CallAndWait(foreign.get(), host.itemService, call.path, call.interface, call.method);
    WaitFor([] { return false; }, 500ms);  // a restore would be on its way by now
    EXPECT_FALSE(game.Visible());
    EXPECT_TRUE(program.TrayIcon().Shown());
  }
  // The icon's own object, from the same connection: that is the panel's click.
  CallAndWait(foreign.get(), host.itemService, host.itemPath, "org.kde.StatusNotifierItem", "Activate");
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); }));
}

std::vector<std::string> MenuCaptions(GtkMenu* menu) {
  std::vector<std::string> captions;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item; item = item->next)
    if (!GTK_IS_SEPARATOR_MENU_ITEM(item->data))
      captions.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)));
  g_list_free(items);
  return captions;
}

GtkMenuItem* MenuItem(GtkMenu* menu, const std::string& caption) {
  GtkMenuItem* found = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item; item = item->next)
    if (!GTK_IS_SEPARATOR_MENU_ITEM(item->data) &&
        gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)) == caption)
      found = GTK_MENU_ITEM(item->data);
  g_list_free(items);
  return found;
}

// Whatever the panel does with a click, its menu always has the way back and the way out.
TEST(Tray, TheMenuShowsTheGameFirstAndQuitsLast) {
  StandInTrayHost host;
  ASSERT_TRUE(host.Ready());
  gtk::Program program(TestFolders());
  bool quit = false;
  program.SetQuitHandler([&] { quit = true; });
  gtk::GameWindow& game = program.Game();
  GtkMenu* menu = program.TrayIcon().Menu();
  const std::vector<std::string> expected{"顯示遊戲", "刷新", "清理缓存", "开机启动", "退出"};
  EXPECT_EQ(MenuCaptions(menu), expected);

  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
  game.BossKey();
  ASSERT_FALSE(game.Visible());
  gtk_menu_item_activate(MenuItem(menu, "顯示遊戲"));
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); }));
  EXPECT_FALSE(program.TrayIcon().Shown());

  game.BossKey();
  Dialog asked;
  AnswerNextDialog(GTK_RESPONSE_OK, &asked);
  gtk_menu_item_activate(MenuItem(menu, "退出"));
  EXPECT_TRUE(asked.seen);
  EXPECT_EQ(asked.text, "此操作將退出游戲，是否繼續？");
  EXPECT_TRUE(quit);
}

// The answer to `method` on the program's connection (served by this very process's main loop), or null.
gtk::GVariantPtr CallForAnswer(GDBusConnection* from, const std::string& to, const char* path,
                               const char* interface, const char* method, GVariant* parameters) {
  struct Answer {
    bool done = false;
    GVariant* reply = nullptr;
  } answer;
  g_dbus_connection_call(
      from, to.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Answer*>(data);
        out->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        out->done = true;
      },
      &answer);
  EXPECT_TRUE(WaitFor([&] { return answer.done; }));
  return gtk::GVariantPtr(answer.reply);
}

// The menu as a panel reads it over the bus (com.canonical.dbusmenu): the entries' ids and labels, a
// separator as "-".
std::vector<std::pair<int, std::string>> BusMenu(GDBusConnection* from, const std::string& to,
                                                 const char* path) {
  std::vector<std::pair<int, std::string>> entries;
  const gtk::GVariantPtr layout =
      CallForAnswer(from, to, path, "com.canonical.dbusmenu", "GetLayout",
                    g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  if (!layout) return entries;
  GVariant* children = nullptr;
  g_variant_get(layout.get(), "(u(ia{sv}@av))", nullptr, nullptr, nullptr, &children);
  const gtk::GVariantPtr owned(children);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    gtk::GVariantPtr boxed(g_variant_get_child_value(children, i));
    gtk::GVariantPtr child(g_variant_get_variant(boxed.get()));
    gint32 id = 0;
    GVariant* properties = nullptr;
    g_variant_get(child.get(), "(i@a{sv}av)", &id, &properties, nullptr);
    const gtk::GVariantPtr ownedProperties(properties);
    const char* text = nullptr;
    if (g_variant_lookup(properties, "label", "&s", &text))
      entries.emplace_back(id, text);
    else if (g_variant_lookup(properties, "type", "&s", &text) && std::string(text) == "separator")
      entries.emplace_back(id, "-");
  }
  return entries;
}

// Panels draw the item's menu themselves from its dbusmenu object and send the chosen entry back.
TEST(Tray, ThePanelDrawsTheMenuFromTheBusAndItsEntriesWork) {
  StandInTrayHost host;
  ASSERT_TRUE(host.Ready());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
  game.BossKey();
  ASSERT_TRUE(WaitFor([&] { return !host.itemService.empty() && program.TrayIcon().Seen(); }));
  gtk::GObjectPtr<GDBusProxy> item = host.Item();
  ASSERT_TRUE(item);
  const std::string menuPath = Text(item.get(), "Menu");
  ASSERT_EQ(menuPath.front(), '/');
  const gtk::GObjectPtr<GDBusConnection> panel = ForeignConnection();
  ASSERT_TRUE(panel);

  const auto entries = BusMenu(panel.get(), host.itemService, menuPath.c_str());
  std::vector<std::string> labels;
  for (const auto& [id, label] : entries) labels.push_back(label);
  const std::vector<std::string> expected{"顯示遊戲", "-",        "刷新", "-",   "清理缓存",
                                          "-",        "开机启动", "-",    "退出"};
  ASSERT_EQ(labels, expected);

  // An entry the menu does not have is refused, and nothing happens.
  EXPECT_FALSE(CallForAnswer(panel.get(), host.itemService, menuPath.c_str(), "com.canonical.dbusmenu",
                             "Event", g_variant_new("(isvu)", 99, "clicked", g_variant_new_int32(0), 0u)));
  WaitFor([] { return false; }, 300ms);
  EXPECT_FALSE(game.Visible());

  EXPECT_TRUE(
      CallForAnswer(panel.get(), host.itemService, menuPath.c_str(), "com.canonical.dbusmenu", "Event",
                    g_variant_new("(isvu)", entries.front().first, "clicked", g_variant_new_int32(0), 0u)));
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); })) << "顯示遊戲 chosen on the panel";
  EXPECT_FALSE(program.TrayIcon().Shown());
}

bool Iconified(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
}

// No tray host: no watcher on the bus and no XEmbed tray, or a watcher that no panel has registered
// with. The boss key minimises; F10 brings the game back.
TEST(Tray, WithoutAHostTheBossKeyMinimisesTheGame) {
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  for (const bool watcher : {false, true}) {
    SCOPED_TRACE(watcher ? "a watcher without a host" : "no tray at all");
    std::unique_ptr<StandInTrayHost> host;
    if (watcher) {
      host = std::make_unique<StandInTrayHost>(false);
      ASSERT_TRUE(host->Ready());
    }
    gtk::Program program(TestFolders());
    gtk::GameWindow& game = program.Game();
    program.HandOff("about:blank");
    ASSERT_TRUE(WaitFor([&] { return game.Visible() && !Iconified(game.Window()); }));
    WaitFor([] { return false; }, 300ms);  // the watcher's answer arrives
    EXPECT_EQ(program.TrayIcon().FindHost(), gtk::TrayHost::Absent);

    game.BossKeyToggle();
    EXPECT_TRUE(game.Visible()) << "never hidden where no icon could show";
    EXPECT_FALSE(program.TrayIcon().Shown());
    EXPECT_TRUE(WaitFor([&] { return Iconified(game.Window()); })) << "minimised";
    EXPECT_TRUE(webkit_web_view_get_is_muted(game.Browser()));

    game.BossKeyToggle();
    EXPECT_TRUE(WaitFor([&] { return !Iconified(game.Window()); })) << "back on the screen";
    EXPECT_FALSE(webkit_web_view_get_is_muted(game.Browser()));
  }
}

// An XEmbed-only tray (tint2, which starts its tray only under a window manager): the icon is embedded
// there; a left click on it restores the game.
TEST(Tray, AnXEmbedTrayShowsTheIconAndAClickRestores) {
  const std::string config = std::string(g_get_home_dir()) + "/tint2rc";
  ASSERT_TRUE(
      g_file_set_contents(config.c_str(),
                          "panel_items = S\npanel_size = 100% 32\npanel_position = bottom center horizontal\n"
                          "systray_icon_size = 24\nsystray_padding = 2 2 2\n",
                          -1, nullptr));
  ASSERT_TRUE(WaitForXEmbedTray(false, 5s)) << "no tray left from an earlier test";
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  Companion tint2({"tint2", "-c", config});
  ASSERT_TRUE(WaitForXEmbedTray());

  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  EXPECT_EQ(program.TrayIcon().FindHost(), gtk::TrayHost::XEmbed);
  game.BossKey();
  EXPECT_FALSE(game.Visible());
  ASSERT_TRUE(WaitFor([&] {
    GtkStatusIcon* icon = program.TrayIcon().EmbeddedIcon();
    return icon && gtk_status_icon_is_embedded(icon);
  })) << "embedded in the tray";
  EXPECT_TRUE(program.TrayIcon().Seen());

  GdkRectangle area{};
  ASSERT_TRUE(gtk_status_icon_get_geometry(program.TrayIcon().EmbeddedIcon(), nullptr, &area, nullptr));
  const std::string x = std::to_string(area.x + area.width / 2);
  const std::string y = std::to_string(area.y + area.height / 2);
  const char* argv[] = {"xdotool", "mousemove", "--sync", x.c_str(), y.c_str(), "click", "1", nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); })) << "a click on the icon restores";
  EXPECT_FALSE(program.TrayIcon().Shown());
  EXPECT_FALSE(program.TrayIcon().EmbeddedIcon());
}

// A tray that owns the XEmbed tray selection but embeds nothing, for as long as it lives.
class TraySelectionOnly {
 public:
  TraySelectionOnly()
      : display_(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())),
        owner_(XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0)) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    XSetSelectionOwner(display_, XInternAtom(display_, name.c_str(), False), owner_, CurrentTime);
    XSync(display_, False);
  }
  ~TraySelectionOnly() {
    XDestroyWindow(display_, owner_);
    XSync(display_, False);
  }
  TraySelectionOnly(const TraySelectionOnly&) = delete;
  TraySelectionOnly& operator=(const TraySelectionOnly&) = delete;

 private:
  Display* display_;
  Window owner_;
};

// A tray that never takes the icon (it owns the tray selection but embeds nothing): the game does not
// stay hidden with no way back; it returns, minimised.
TEST(Tray, AnIconNoHostTakesGivesTheGameBackMinimised) {
  const TraySelectionOnly emptyTray;

  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  ASSERT_EQ(program.TrayIcon().FindHost(), gtk::TrayHost::XEmbed);
  game.BossKey();
  EXPECT_FALSE(game.Visible());
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); }, 10s)) << "back, as nobody shows the icon";
  EXPECT_TRUE(game.BossMinimised());
  EXPECT_FALSE(program.TrayIcon().Shown());
}

// The program ended with the game in the tray, its fallback icon shown but not yet taken: nothing of the
// tray calls back afterwards, neither the icon (held here beyond the tray) nor the timer that would have
// given the game back.
TEST(Tray, EndingWithTheGameInTheTrayLeavesNothingToCallBack) {
  const TraySelectionOnly emptyTray;

  ConsoleRecord console;
  gtk::GObjectPtr<GtkStatusIcon> icon;
  std::uintptr_t tray = 0;
  {
    gtk::Program program(TestFolders());
    program.HandOff("about:blank");
    ASSERT_TRUE(WaitFor([&] { return program.Game().Visible(); }));
    ASSERT_EQ(program.TrayIcon().FindHost(), gtk::TrayHost::XEmbed);
    program.Game().BossKey();
    ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().EmbeddedIcon() != nullptr; }, 2s));
    icon.reset(GTK_STATUS_ICON(g_object_ref(program.TrayIcon().EmbeddedIcon())));
    tray = reinterpret_cast<std::uintptr_t>(&program.TrayIcon());
  }
  EXPECT_EQ(g_signal_handler_find(icon.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                  reinterpret_cast<gpointer>(tray)),
            0u)
      << "a handler left on the icon would reach the tray that has gone";
  WaitFor([] { return false; }, 4s);  // past the time an icon nobody takes gives the game back
  EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
}

// In the tray the page is told it is hidden and stops animating, and it is silent; back from the tray
// it animates and sounds again.
TEST(Tray, TheHiddenGameDoesNotAnimateAndIsSilent) {
  StandInTrayHost host;
  ASSERT_TRUE(host.Ready());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  WebKitWebView* view = game.Browser();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitForPage(view, "about:blank"));
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  RunScript(view, "window.frames_ = 0; (function f() { ++window.frames_; requestAnimationFrame(f); })(); 0");
  const auto frames = [&] { return std::stoi(RunScript(view, "window.frames_")); };
  const auto animating = [&] {
    const int before = frames();
    WaitFor([] { return false; }, 500ms);
    return frames() > before;
  };
  ASSERT_TRUE(WaitFor(animating, 5s)) << "shown, the page animates";
  EXPECT_FALSE(webkit_web_view_get_is_muted(view));
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));

  game.BossKey();
  EXPECT_TRUE(WaitFor([&] { return RunScript(view, "document.visibilityState") == "hidden"; }, 5s));
  WaitFor([] { return false; }, 300ms);  // a frame already asked for may still come
  EXPECT_FALSE(animating()) << "no animation frames while in the tray";
  EXPECT_TRUE(webkit_web_view_get_is_muted(view));

  game.RestoreFromTray();
  EXPECT_TRUE(WaitFor([&] { return RunScript(view, "document.visibilityState") == "visible"; }, 5s));
  EXPECT_TRUE(WaitFor(animating, 5s));
  EXPECT_FALSE(webkit_web_view_get_is_muted(view));
}

// xfce4-panel follows ItemIsMenu: a left click on an item that does not say it is no menu opens the menu.
// Here the left click on the icon brings the game back, as the middle click does.
TEST(TrayOnXfcePanel, ALeftClickOnTheIconRestoresTheGame) {
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  XfcePanel panel;
  ASSERT_TRUE(panel.Ready());
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
  EXPECT_FALSE(panel.IconCentre()) << "no icon while the game shows";

  game.BossKey();
  ASSERT_FALSE(game.Visible());
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().Seen(); }, 5s)) << "the panel took the icon";
  ASSERT_TRUE(panel.ClickIcon(1)) << "the panel draws the icon";
  EXPECT_TRUE(WaitFor([&] { return game.Visible(); }, 5s)) << "the left click restores";
  EXPECT_FALSE(game.BossMinimised());
  EXPECT_TRUE(WaitFor([&] { return !panel.IconCentre(); }, 5s)) << "and the icon leaves the panel";
  // The menu the click would have opened instead is closed with Escape, should it be there.
  RunQuietly({"xdotool", "key", "Escape"});
}

// Hidden and shown again in every way in turn, the icon keeps working: each hiding shows it on the panel,
// and the game never comes back minimised for want of an icon. The panel is the one where a new indicator
// for each hiding could be left unregistered for the rest of the run.
TEST(TrayOnXfcePanel, TheIconKeepsWorkingThroughHidingAndShowingAgain) {
  Companion openbox({"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitForWindowManager());
  XfcePanel panel;
  ASSERT_TRUE(panel.Ready());
  ConsoleRecord console;
  gtk::Program program(TestFolders());
  gtk::GameWindow& game = program.Game();
  program.HandOff("about:blank");
  ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
  ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
  const gtk::GObjectPtr<GDBusConnection> bus = ForeignConnection();
  ASSERT_TRUE(bus);

  enum class Back { LeftClick, MenuEntry, F10, MiddleClick };
  for (int round = 0; round < 2; ++round)
    for (const Back back : {Back::LeftClick, Back::MenuEntry, Back::F10, Back::MiddleClick}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", way back " + std::to_string(static_cast<int>(back)));
      game.BossKeyToggle();  // F10
      ASSERT_FALSE(game.Visible());
      ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().Seen() && panel.IconCentre(); }, 5s))
          << "the icon is on the panel";
      WaitFor([] { return false; }, 1500ms);  // the player's pause before the click
      switch (back) {
        case Back::LeftClick:
          ASSERT_TRUE(panel.ClickIcon(1));
          break;
        case Back::MiddleClick:
          ASSERT_TRUE(panel.ClickIcon(2));
          break;
        case Back::MenuEntry: {
          // 顯示遊戲, chosen in the panel's menu: the panel sends the entry's click over the bus.
          const std::string service = program.TrayIcon().Item()->BusName();
          ASSERT_TRUE(CallForAnswer(bus.get(), service, gtk::StatusNotifierItem::kMenuPath,
                                    "com.canonical.dbusmenu", "Event",
                                    g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), 0u)));
          break;
        }
        case Back::F10:
          game.BossKeyToggle();
          break;
      }
      ASSERT_TRUE(WaitFor([&] { return game.Visible(); }, 5s));
      EXPECT_FALSE(game.BossMinimised());
      EXPECT_FALSE(program.TrayIcon().Shown());
    }
  WaitFor([] { return false; }, 3500ms);  // an icon nobody took would have given the game back by now
  EXPECT_FALSE(game.BossMinimised());
  EXPECT_TRUE(console.Lines().empty()) << Joined(console.Lines());
}

}  // namespace

}  // namespace sljy::gtk
