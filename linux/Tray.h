// The tray icon while the game is hidden by the boss key: a StatusNotifierItem (libayatana-appindicator),
// or, where only an XEmbed tray runs, the indicator's fallback icon embedded there. Its menu shows the
// game again, holds the game window's commands and quits; activating the icon brings the game back.
// The game hides into the tray only while a host is there to show the icon (FindHost); an icon that no
// host takes within a few seconds gives the game back to the screen, minimised.
#pragma once

#include <gtk/gtk.h>

#include <gio/gio.h>
#include <libayatana-appindicator/app-indicator.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "linux/Owners.h"
#include "linux/Peers.h"

namespace sljy::gtk {

class Tray {
 public:
  explicit Tray(const ShellPeers& peers);
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Who would show an icon now. The watcher's answer is kept up to date from the bus as it changes;
  // the XEmbed tray is asked of the X server.
  TrayHost FindHost() const;
  void Add();
  void Remove();
  bool Shown() const { return shown_; }
  // True once a host has taken the icon: the item registered with a host there, or the fallback icon
  // embedded.
  bool Seen() const { return seen_; }
  GtkMenu* Menu() const { return GTK_MENU(menu_.get()); }
  // The fallback icon while it exists (an XEmbed tray), else null.
  GtkStatusIcon* EmbeddedIcon() const { return statusIcon_; }

 private:
  void Create();
  void WatchHost();
  void AskHostRegistered();
  void MarkSeen();
  void RestoreSoon();
  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer) noexcept;
  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer) noexcept;
  static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant*, gpointer) noexcept;
  static void OnConnectionChanged(GObject*, gboolean connected, gpointer) noexcept;
  static void OnEmbedded(GObject*, GParamSpec*, gpointer) noexcept;
  static gboolean OnUnseen(gpointer) noexcept;
  static gboolean OnConnectCheck(gpointer) noexcept;
  friend struct IndicatorHooks;

  // libayatana-appindicator answers neither Activate nor SecondaryActivate with anything but its menu:
  // the calls are seen on the bus as they arrive and the game restored on the GUI thread. Only calls to
  // the item's own object count, the path it gave the watcher when it registered (seen going out).
  struct Activation {
    std::mutex lock;
    Tray* tray = nullptr;  // null once the tray is gone
    std::string itemPath;  // empty until the item has registered
  };
  static GDBusMessage* WatchActivation(GDBusConnection*, GDBusMessage*, gboolean, gpointer) noexcept;

  // The bus's thread holds this too: it finds no tray in it once the tray has gone.
  struct ActivationLink {
    std::shared_ptr<Activation> shared;
    ActivationLink() = default;
    ActivationLink(const ActivationLink&) = delete;
    ActivationLink& operator=(const ActivationLink&) = delete;
    ~ActivationLink();
  };

  ShellPeers peers_;
  std::string iconFolder_;
  bool shown_ = false;
  bool seen_ = false;
  bool watcherPresent_ = false;
  bool watcherHostRegistered_ = false;
  GObjectPtr<GDBusConnection> bus_;
  // What follows goes from the bottom up: first what calls back into the tray (its sources, the bus's
  // answers and signals), then the indicator, whose going still reaches the fallback icon's members
  // above it, and last the menu the indicator shows.
  WidgetPtr menu_;
  GtkStatusIcon* statusIcon_ = nullptr;  // the indicator's fallback icon; the indicator owns it
  std::array<SignalConnection, 3> statusIconSignals_;
  GObjectPtr<AppIndicator> indicator_;  // while in the tray
  SignalConnection indicatorSignal_;
  BusFilter filter_;
  NameWatch watcherWatch_;
  BusSubscription watcherSignals_;
  CancellablePtr hostQuery_;
  ActivationLink activation_;
  SourceId unseenTimer_;
  SourceId connectCheck_;
  SourceId restoreIdle_;
};

}  // namespace sljy::gtk
