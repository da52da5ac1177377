#include "linux/Tray.h"

#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <X11/Xlib.h>

#include <span>
#include <string>

#include "core/PngReader.h"
#include "core/ProductNames.h"
#include "core/Texts.h"
#include "linux/Art.h"
#include "linux/Desktop.h"
#include "linux/Dialogs.h"

namespace sljy::gtk {

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kIconName[] = "sljy-tray";
constexpr char kIconPicture[] = "AppIcon48";
// Long enough for a panel that starts slowly to embed or register the icon, short enough that a player
// who sees no icon has the game back (minimised) before wondering where it went.
constexpr guint kUnseenSeconds = 3;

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

// The program's icon as the item's own drawing (ARGB, network byte order), for hosts that do not look
// the icon up by name in the item's folder.
StatusNotifierItem::Pixmap IconPixmap() {
  StatusNotifierItem::Pixmap pixmap;
  try {
    const GBytesPtr file = PictureFile(kIconPicture);
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(file.get(), &size));
    const core::PngPicture picture = core::DecodePng(std::span(data, size));
    pixmap.width = static_cast<int>(picture.width);
    pixmap.height = static_cast<int>(picture.height);
    pixmap.argb.resize(picture.rgba.size());
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
      pixmap.argb[i] = picture.rgba[i + 3];
      pixmap.argb[i + 1] = picture.rgba[i];
      pixmap.argb[i + 2] = picture.rgba[i + 1];
      pixmap.argb[i + 3] = picture.rgba[i + 2];
    }
  } catch (...) {
    // Without its drawing the item still has its icon by name.
    pixmap = {};
  }
  return pixmap;
}

}  // namespace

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
  // The package's program names its icon in the hicolor theme, where the package put it; any other copy
  // by a file in a folder of ours.
  packaged_ = FromPackage(RunningExecutable());
  if (!packaged_) iconFolder_ = peers_.program.Paths().data + "/icons";
  GError* raw = nullptr;
  bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!bus_) {
    // No session bus: no StatusNotifierItem host either.
    const GErrorPtr error(raw);
    g_debug("No session bus for the tray: %s", error->message);
    return;
  }
  item_ = std::make_unique<StatusNotifierItem>(
      bus_.get(), Menu(),
      StatusNotifierItem::Look{core::names::kExecutableStem, core::texts::kProgramName.utf8,
                               packaged_ ? core::names::kPackagedIcon : kIconName, iconFolder_, IconPixmap()},
      StatusNotifierItem::Handlers{[this] { RestoreSoon(); },
                                   [this] {
                                     // Registered, and a host there to show it.
                                     if (shown_ && watcherHostRegistered_) MarkSeen();
                                   }});
  WatchHost();
}

Tray::~Tray() {
  // The icon may outlive the tray (a reference held elsewhere): it calls nothing back, and shows nothing.
  for (SignalConnection& signal : statusIconSignals_) signal.reset();
  if (statusIcon_) gtk_status_icon_set_visible(statusIcon_.get(), FALSE);
}

void Tray::RestoreSoon() {
  // From the main loop: an icon's own signal must not end with the icon hidden under it.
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
        auto* tray = static_cast<Tray*>(self);
        const bool before = tray->watcherHostRegistered_;
        tray->watcherHostRegistered_ =
            g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
        // A host that came while the game is in the tray takes the icon from an XEmbed tray.
        if (tray->shown_ && tray->watcherHostRegistered_ && !before) tray->Present();
      },
      this);
}

void Tray::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  tray->watcherPresent_ = true;
  tray->AskHostRegistered();
  // A panel that restarted has forgotten its items: the icon registers with its new watcher.
  if (tray->shown_ && tray->item_) tray->item_->RegisterAgain();
}

void Tray::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  tray->hostQuery_.reset();
  tray->watcherPresent_ = false;
  tray->watcherHostRegistered_ = false;
  if (!tray->shown_) return;
  // The panel went away (it crashed, or the player ended it) with the game in its tray: an XEmbed tray
  // takes the icon where one runs; elsewhere the game comes back, minimised, rather than run on out of
  // reach.
  if (tray->FindHost() == TrayHost::Absent) {
    GamePeer* game = &tray->peers_.game;
    RunGuarded([game] { game->TrayUnseen(); });
    return;
  }
  tray->Present();
}

void Tray::OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                           GVariant*, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0) tray->watcherHostRegistered_ = true;
  tray->AskHostRegistered();
}

TrayHost Tray::FindHost() const {
  if (watcherHostRegistered_ && item_) return TrayHost::StatusNotifier;
  return XEmbedTrayRuns() ? TrayHost::XEmbed : TrayHost::Absent;
}

void Tray::WriteIconFile() {
  // Hosts look the item's icon up by name in a folder of ours: the program's icon from its artwork.
  if (iconWritten_ || packaged_) return;
  iconWritten_ = true;
  g_mkdir_with_parents(iconFolder_.c_str(), 0700);
  const std::string iconPath = iconFolder_ + "/" + kIconName + ".png";
  try {
    const GBytesPtr icon = PictureFile(kIconPicture);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(icon.get(), &size));
    GError* raw = nullptr;
    if (!g_file_set_contents(iconPath.c_str(), data, static_cast<gssize>(size), &raw)) {
      const GErrorPtr error(raw);
      g_warning("The tray icon's picture was not written: %s", error->message);
    }
  } catch (...) {
    // Without its picture the item still shows its drawing, the embedded icon the desktop's default.
  }
}

void Tray::ShowEmbedded() {
  // An embedded icon needs an X11 tray; on Wayland GTK has none to offer and only complains.
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  if (!statusIcon_) {
    const std::string icon = iconFolder_ + "/" + kIconName + ".png";
    statusIcon_.reset(!packaged_ && g_file_test(icon.c_str(), G_FILE_TEST_EXISTS)
                          ? gtk_status_icon_new_from_file(icon.c_str())
                          : gtk_status_icon_new_from_icon_name(packaged_ ? core::names::kPackagedIcon
                                                                         : "applications-games"));
    GtkStatusIcon* status = statusIcon_.get();
    gtk_status_icon_set_title(status, core::texts::kProgramName.utf8);
    statusIconSignals_ = {
        Connect(status, "activate", G_CALLBACK(+[](GtkStatusIcon*, gpointer self) noexcept {
                  static_cast<Tray*>(self)->RestoreSoon();
                }),
                this),
        Connect(status, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer self) noexcept {
                  gtk_menu_popup_at_pointer(static_cast<Tray*>(self)->Menu(), nullptr);
                }),
                this),
        Connect(status, "notify::embedded", G_CALLBACK(Tray::OnEmbedded), this)};
  } else {
    gtk_status_icon_set_visible(statusIcon_.get(), TRUE);
  }
  embeddedShown_ = true;
  if (gtk_status_icon_is_embedded(statusIcon_.get())) MarkSeen();
}

void Tray::HideEmbedded() {
  embeddedShown_ = false;
  if (statusIcon_) gtk_status_icon_set_visible(statusIcon_.get(), FALSE);
}

void Tray::Present() {
  // One icon at a time, where the host that is there now shows it.
  if (FindHost() == TrayHost::StatusNotifier) {
    HideEmbedded();
    item_->Show();
  } else {
    if (item_) item_->Hide();
    if (FindHost() == TrayHost::XEmbed) ShowEmbedded();
  }
}

void Tray::MarkSeen() {
  seen_ = true;
  unseenTimer_.reset();
}

void Tray::OnEmbedded(GObject* icon, GParamSpec*, gpointer self) noexcept {
  auto* tray = static_cast<Tray*>(self);
  if (tray->shown_ && tray->embeddedShown_ && gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon)))
    tray->MarkSeen();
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

void Tray::Add() {
  if (shown_) return;
  seen_ = false;
  shown_ = true;
  WriteIconFile();
  Present();
  if (!seen_ && !unseenTimer_) unseenTimer_.reset(g_timeout_add_seconds(kUnseenSeconds, OnUnseen, this));
}

void Tray::Remove() {
  // Gone from every host, not merely passive: nothing of the program stays in the tray.
  unseenTimer_.reset();
  restoreIdle_.reset();
  shown_ = false;
  seen_ = false;
  if (item_) item_->Hide();
  HideEmbedded();
}

}  // namespace sljy::gtk
