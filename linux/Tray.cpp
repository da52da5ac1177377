#include "linux/Tray.h"

#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <X11/Xlib.h>

#include <new>
#include <string>

#include "core/Texts.h"
#include "linux/Art.h"
#include "linux/Desktop.h"
#include "linux/Dialogs.h"

namespace sljy::gtk {

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kDefaultItemPath[] = "/StatusNotifierItem";
// Long enough for a panel that starts slowly to embed or register the icon, short enough that a player
// who sees no icon has the game back (minimised) before wondering where it went.
constexpr guint kUnseenSeconds = 3;
// libayatana-appindicator fetches the session bus and watches for the watcher side by side; when the
// watcher's answer comes first, the new indicator never registers. One not registered by then is made anew.
constexpr guint kConnectCheckMs = 1000;

void AddItem(GtkWidget* menu, const char* caption, std::function<void()> command) {
  GtkWidget* item = gtk_menu_item_new_with_label(caption);
  g_signal_connect_data(
      item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) noexcept {
        RunGuarded(*static_cast<std::function<void()>*>(data));
      }),
      new std::function<void()>(std::move(command)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags{});
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

void AddSeparator(GtkWidget* menu) {
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
}

// An XEmbed tray manager owns the screen's _NET_SYSTEM_TRAY_S<n> selection.
bool XEmbedTrayRuns() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  const Atom selection = XInternAtom(x, name.c_str(), False);
  return XGetSelectionOwner(x, selection) != 0;
}

}  // namespace

// The indicator whose fallback (no StatusNotifierWatcher on the bus) is an icon of ours: activating it
// restores the game and its menu is the tray menu, where the library's own fallback answers every click
// with the menu alone.
struct SljyIndicator {
  AppIndicator parent;
};
struct SljyIndicatorClass {
  AppIndicatorClass parent;
};
G_DEFINE_TYPE(SljyIndicator, sljy_indicator, APP_INDICATOR_TYPE)

struct IndicatorHooks {
  static Tray* Of(AppIndicator* indicator) {
    return static_cast<Tray*>(g_object_get_data(G_OBJECT(indicator), "sljy-tray"));
  }

  static GtkStatusIcon* Fallback(AppIndicator* indicator) noexcept {
    Tray* tray = Of(indicator);
    // An embedded icon needs an X11 tray; on Wayland GTK has none to offer and only complains.
    GdkDisplay* display = gdk_display_get_default();
    if (!tray || !display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    const std::string icon = tray->iconFolder_ + "/sljy-tray.png";
    GtkStatusIcon* status =
        g_file_test(icon.c_str(), G_FILE_TEST_EXISTS)
            ? gtk_status_icon_new_from_file(icon.c_str())
            : gtk_status_icon_new_from_icon_name(FromPackage(RunningExecutable()) ? core::names::kPackagedIcon
                                                                                  : "applications-games");
    gtk_status_icon_set_title(status, core::texts::kProgramName.utf8);
    tray->statusIconSignals_ = {
        Connect(status, "activate", G_CALLBACK(+[](GtkStatusIcon*, gpointer self) noexcept {
                  static_cast<Tray*>(self)->RestoreSoon();
                }),
                tray),
        Connect(status, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer self) noexcept {
                  gtk_menu_popup_at_pointer(static_cast<Tray*>(self)->Menu(), nullptr);
                }),
                tray),
        Connect(status, "notify::embedded", G_CALLBACK(Tray::OnEmbedded), tray)};
    tray->statusIcon_ = status;
    if (gtk_status_icon_is_embedded(status)) tray->MarkSeen();
    return status;  // the indicator keeps it until Unfallback
  }

  static void Unfallback(AppIndicator* indicator, GtkStatusIcon* status) noexcept {
    if (Tray* tray = Of(indicator)) {
      if (tray->statusIcon_ == status) tray->statusIcon_ = nullptr;
      for (SignalConnection& signal : tray->statusIconSignals_) signal.reset();
    }
    gtk_status_icon_set_visible(status, FALSE);
    g_object_unref(status);
  }
};

void sljy_indicator_init(SljyIndicator*) {}

void sljy_indicator_class_init(SljyIndicatorClass* type) {
  APP_INDICATOR_CLASS(type)->fallback = IndicatorHooks::Fallback;
  APP_INDICATOR_CLASS(type)->unfallback = IndicatorHooks::Unfallback;
}

Tray::Tray(const ShellPeers& peers) : peers_(peers), menu_(AdoptWidget(gtk_menu_new())) {
  GtkWidget* menu = menu_.get();
  AddItem(menu, core::texts::kShowGame.utf8, [this] { peers_.game.RestoreFromTray(); });
  AddSeparator(menu);
  AddItem(menu, core::texts::kRefresh.utf8, [this] { peers_.game.Refresh(); });
  AddSeparator(menu);
  AddItem(menu, core::texts::kClearCache.utf8, [this] { peers_.game.ClearCache(); });
  AddSeparator(menu);
  AddItem(menu, core::texts::kAutoRun.utf8, [this] { peers_.game.EnableAutoRun(); });
  AddSeparator(menu);
  AddItem(menu, core::texts::kQuit.utf8, [this] { peers_.launcher.QuitCommand(); });
  gtk_widget_show_all(menu);
  iconFolder_ = peers_.program.Paths().data + "/icons";
  GError* raw = nullptr;
  bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!bus_) {
    // No session bus: no StatusNotifierItem host either.
    const GErrorPtr error(raw);
    g_debug("No session bus for the tray: %s", error->message);
    return;
  }
  activation_.shared = std::make_shared<Activation>();
  activation_.shared->tray = this;
  filter_ =
      BusFilter(bus_.get(),
                g_dbus_connection_add_filter(
                    bus_.get(), WatchActivation, new std::shared_ptr<Activation>(activation_.shared),
                    [](gpointer data) noexcept { delete static_cast<std::shared_ptr<Activation>*>(data); }));
  WatchHost();
}

Tray::ActivationLink::~ActivationLink() {
  if (!shared) return;
  std::lock_guard guard(shared->lock);
  shared->tray = nullptr;
}

void Tray::RestoreSoon() {
  // From the main loop: an icon's own signal must not end with the icon destroyed.
  if (restoreIdle_) return;
  restoreIdle_.reset(g_idle_add(
      [](gpointer self) noexcept -> gboolean {
        auto* tray = static_cast<Tray*>(self);
        tray->restoreIdle_.release();
        GamePeer* game = &tray->peers_.game;
        if (tray->shown_) RunGuarded([game] { game->RestoreFromTray(); });
        return G_SOURCE_REMOVE;
      },
      this));
}

void Tray::WatchHost() {
  watcherWatch_.reset(g_bus_watch_name_on_connection(bus_.get(), kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                     OnWatcherAppeared, OnWatcherVanished, this, nullptr));
  // A host that comes or goes is announced by the watcher; any of its signals is a reason to ask again.
  watcherSignals_ = BusSubscription(
      bus_.get(),
      g_dbus_connection_signal_subscribe(bus_.get(), kWatcher, nullptr, nullptr, kWatcherPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, OnWatcherSignal, this, nullptr));
}

void Tray::AskHostRegistered() {
  hostQuery_.reset(g_cancellable_new());  // the question before it is cancelled
  g_dbus_connection_call(
      bus_.get(), kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, hostQuery_.get(),
      [](GObject* source, GAsyncResult* result, gpointer self) noexcept {
        GError* raw = nullptr;
        GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
        const GErrorPtr error(raw);
        if (!reply) {
          // Cancelled: the tray may be gone.
          if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
          g_warning("The tray's watcher did not say whether a host is there: %s", error->message);
          static_cast<Tray*>(self)->watcherHostRegistered_ = false;
          return;
        }
        GVariant* boxed = nullptr;
        g_variant_get(reply.get(), "(v)", &boxed);
        const GVariantPtr value(boxed);
        static_cast<Tray*>(self)->watcherHostRegistered_ =
            g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
      },
      this);
}

void Tray::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) noexcept {
  static_cast<Tray*>(self)->watcherPresent_ = true;
  static_cast<Tray*>(self)->AskHostRegistered();
}

void Tray::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  tray->hostQuery_.reset();
  tray->watcherPresent_ = false;
  tray->watcherHostRegistered_ = false;
  // The panel went away (it crashed, or the player ended it) with the game in its tray: where no other
  // tray could take the icon, the game comes back, minimised, rather than run on out of reach.
  if (tray->shown_ && tray->FindHost() == TrayHost::Absent) {
    GamePeer* game = &tray->peers_.game;
    RunGuarded([game] { game->TrayUnseen(); });
  }
}

void Tray::OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                           GVariant*, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0) tray->watcherHostRegistered_ = true;
  tray->AskHostRegistered();
}

TrayHost Tray::FindHost() const {
  if (watcherHostRegistered_) return TrayHost::StatusNotifier;
  // With a watcher on the bus the indicator registers there and never falls back to an embedded icon.
  if (watcherPresent_) return TrayHost::Absent;
  return XEmbedTrayRuns() ? TrayHost::XEmbed : TrayHost::Absent;
}

GDBusMessage* Tray::WatchActivation(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                    gpointer data) noexcept {
  if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
  auto& shared = *static_cast<std::shared_ptr<Activation>*>(data);
  const char* interface = g_dbus_message_get_interface(message);
  const char* member = g_dbus_message_get_member(message);
  if (!incoming) {
    // The item names its object to the watcher: a path, or a bus name for the protocol's default path.
    if (g_strcmp0(interface, kWatcher) != 0 || g_strcmp0(member, "RegisterStatusNotifierItem") != 0)
      return message;
    GVariant* body = g_dbus_message_get_body(message);
    if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) return message;
    const char* item = nullptr;
    g_variant_get(body, "(&s)", &item);
    std::lock_guard guard(shared->lock);
    try {
      shared->itemPath = item[0] == '/' ? item : kDefaultItemPath;
    } catch (...) {
      shared->itemPath.clear();  // no path known: no activation counts
    }
    return message;
  }
  if (g_strcmp0(interface, kItemInterface) != 0) return message;
  if (g_strcmp0(member, "Activate") != 0 && g_strcmp0(member, "SecondaryActivate") != 0) return message;
  {
    std::lock_guard guard(shared->lock);
    if (shared->itemPath.empty() ||
        g_strcmp0(g_dbus_message_get_path(message), shared->itemPath.c_str()) != 0)
      return message;
  }
  // This runs on GDBus's own thread: the restore waits for the GUI thread.
  auto* activation = new (std::nothrow) std::shared_ptr<Activation>(shared);
  if (!activation) return message;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer pending) -> gboolean {
        auto& activation = *static_cast<std::shared_ptr<Activation>*>(pending);
        Tray* tray = nullptr;
        {
          std::lock_guard guard(activation->lock);
          tray = activation->tray;
        }
        if (tray && tray->shown_) {
          GamePeer* game = &tray->peers_.game;
          RunGuarded([game] { game->RestoreFromTray(); });
        }
        return G_SOURCE_REMOVE;
      },
      activation, [](gpointer pending) { delete static_cast<std::shared_ptr<Activation>*>(pending); });
  return message;
}

void Tray::Create() {
  // The package's program names its icon in the hicolor theme, where the package put it. Any other
  // copy names it by a file in a folder of ours: the program's icon from its artwork.
  const bool packaged = FromPackage(RunningExecutable());
  if (!packaged) {
    g_mkdir_with_parents(iconFolder_.c_str(), 0700);
    const std::string iconPath = iconFolder_ + "/sljy-tray.png";
    try {
      const GBytesPtr icon = PictureFile("AppIcon48");
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(icon.get(), &size));
      GError* raw = nullptr;
      if (!g_file_set_contents(iconPath.c_str(), data, static_cast<gssize>(size), &raw)) {
        const GErrorPtr error(raw);
        g_warning("The tray icon's picture was not written: %s", error->message);
      }
    } catch (...) {
      // Without its picture the item still appears, with the desktop's default icon.
    }
  }
  auto* indicator = static_cast<AppIndicator*>(
      g_object_new(sljy_indicator_get_type(), "id", "sljy", "category", "ApplicationStatus",
                   "icon-theme-path", packaged ? nullptr : iconFolder_.c_str(), "icon-name",
                   packaged ? core::names::kPackagedIcon : "sljy-tray", nullptr));
  indicator_.reset(indicator);
  g_object_set_data(G_OBJECT(indicator), "sljy-tray", this);
  indicatorSignal_ =
      Connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(OnConnectionChanged), this);
  app_indicator_set_title(indicator, core::texts::kProgramName.utf8);
  app_indicator_set_menu(indicator, Menu());
}

void Tray::MarkSeen() {
  seen_ = true;
  unseenTimer_.reset();
}

void Tray::OnConnectionChanged(GObject*, gboolean connected, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  // Registered with the watcher, and a host there to show it.
  if (connected && tray->shown_ && tray->watcherHostRegistered_) tray->MarkSeen();
}

void Tray::OnEmbedded(GObject* icon, GParamSpec*, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  if (tray->shown_ && gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon))) tray->MarkSeen();
}

gboolean Tray::OnUnseen(gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  tray->unseenTimer_.release();
  if (tray->shown_ && !tray->seen_) {
    GamePeer* game = &tray->peers_.game;
    RunGuarded([game] { game->TrayUnseen(); });
  }
  return G_SOURCE_REMOVE;
}

gboolean Tray::OnConnectCheck(gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  tray->connectCheck_.release();
  if (!tray->shown_ || tray->seen_ || !tray->indicator_ || !tray->watcherHostRegistered_)
    return G_SOURCE_REMOVE;
  gboolean connected = FALSE;
  g_object_get(tray->indicator_.get(), "connected", &connected, nullptr);
  if (connected) return G_SOURCE_REMOVE;
  g_debug("The tray's indicator did not register with the watcher: made anew");
  app_indicator_set_status(tray->indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  tray->indicatorSignal_.reset();
  tray->indicator_.reset();
  tray->statusIcon_ = nullptr;
  RunGuarded([tray] {
    tray->Create();
    app_indicator_set_status(tray->indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  });
  return G_SOURCE_REMOVE;
}

void Tray::Add() {
  seen_ = false;
  shown_ = true;
  if (!indicator_) {
    Create();
    if (watcherHostRegistered_) connectCheck_.reset(g_timeout_add(kConnectCheckMs, OnConnectCheck, this));
  }
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  if (!seen_ && !unseenTimer_) unseenTimer_.reset(g_timeout_add_seconds(kUnseenSeconds, OnUnseen, this));
}

void Tray::Remove() {
  // Gone from the bus, not merely passive: nothing of the program stays in the tray.
  unseenTimer_.reset();
  connectCheck_.reset();
  shown_ = false;
  seen_ = false;
  if (indicator_) {
    app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
    indicatorSignal_.reset();
    indicator_.reset();
  }
  statusIcon_ = nullptr;
}

}  // namespace sljy::gtk
