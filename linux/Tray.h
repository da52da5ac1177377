// The tray icon while the game is hidden by the boss key: a StatusNotifierItem of our own where a panel
// hosts such items, or, where only an XEmbed tray runs, an icon embedded there. Its menu shows the game
// again, holds the game window's commands and quits; activating the icon brings the game back. Both
// icons are made once and shown or hidden for the rest of the run.
// The game hides into the tray only while a host is there to show the icon (FindHost); an icon that no
// host takes within a few seconds gives the game back to the screen, minimised.
#pragma once

#include <gtk/gtk.h>

#include <gio/gio.h>

#include <array>
#include <memory>
#include <string>

#include "linux/Owners.h"
#include "linux/Peers.h"
#include "linux/StatusNotifierItem.h"

namespace sljy::gtk {

class Tray {
 public:
  explicit Tray(const ShellPeers& peers);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Who would show an icon now. The watcher's answer is kept up to date from the bus as it changes;
  // the XEmbed tray is asked of the X server.
  TrayHost FindHost() const;
  void Add();
  void Remove();
  bool Shown() const { return shown_; }
  // True once a host has taken the icon: the item registered with a host there, or the icon embedded.
  bool Seen() const { return seen_; }
  GtkMenu* Menu() const { return GTK_MENU(menu_.get()); }
  // The embedded icon while it shows (an XEmbed tray), else null.
  GtkStatusIcon* EmbeddedIcon() const { return embeddedShown_ ? statusIcon_.get() : nullptr; }
  // The StatusNotifierItem, once the session bus is there.
  const StatusNotifierItem* Item() const { return item_.get(); }

 private:
  void Present();
  void ShowEmbedded();
  void HideEmbedded();
  void WriteIconFile();
  void WatchHost();
  void AskHostRegistered();
  void MarkSeen();
  void RestoreSoon();
  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer) noexcept;
  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer) noexcept;
  static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant*, gpointer) noexcept;
  static void OnEmbedded(GObject*, GParamSpec*, gpointer) noexcept;
  static gboolean OnUnseen(gpointer) noexcept;

  ShellPeers peers_;
  std::string iconFolder_;
  bool shown_ = false;
  bool seen_ = false;
  bool embeddedShown_ = false;
  bool iconWritten_ = false;
  bool packaged_ = false;  // the package's program: its icon is the theme's
  bool watcherPresent_ = false;
  bool watcherHostRegistered_ = false;
  GObjectPtr<GDBusConnection> bus_;
  // What follows goes from the bottom up: first what calls back into the tray (its sources, the bus's
  // answers and signals, the icons), and last the menu the icons show.
  WidgetPtr menu_;
  GObjectPtr<GtkStatusIcon> statusIcon_;  // made the first time an XEmbed tray is to show it
  std::array<SignalConnection, 3> statusIconSignals_;
  std::unique_ptr<StatusNotifierItem> item_;
  NameWatch watcherWatch_;
  BusSubscription watcherSignals_;
  CancellablePtr hostQuery_;
  SourceId unseenTimer_;
  SourceId restoreIdle_;
};

}  // namespace sljy::gtk
