// The tray icon as a panel with a StatusNotifierItem host sees it: an org.kde.StatusNotifierItem object
// of our own on the session bus with its menu as a com.canonical.dbusmenu object. One item for the whole
// run, shown and hidden: it says ItemIsMenu = false, so hosts that follow that property (xfce4-panel,
// KDE Plasma) answer a left click with Activate rather than the menu, and it never leaves a second
// object behind on its path, as an indicator made anew for each hiding did.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "linux/Owners.h"

namespace sljy::gtk {

class StatusNotifierItem {
 public:
  struct Handlers {
    std::function<void()> activate;    // a click (primary or secondary) on the icon
    std::function<void()> registered;  // the watcher took the item
  };
  // The item's picture: one ARGB32 drawing (network byte order), as IconPixmap carries it.
  struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
  };
  struct Look {
    std::string id;
    std::string title;
    std::string iconName;
    std::string iconThemePath;
    Pixmap pixmap;
  };

  // Exports the item and its menu on `bus` at once; they stay until the item goes. `menu` is the
  // tray's menu, shown item by item over the bus (its separators too), its items activated from there.
  StatusNotifierItem(GDBusConnection* bus, GtkMenu* menu, Look look, Handlers handlers);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Onto the panels: Active, under its bus name, registered with the watcher.
  void Show();
  // Off them: Passive and its bus name given up, so that every watcher drops it.
  void Hide();
  // Registers again with a watcher that has just come (a panel that restarted).
  void RegisterAgain();
  bool Shown() const { return shown_; }
  // The name the item is registered under (org.kde.StatusNotifierItem-<pid>-1).
  const std::string& BusName() const { return busName_; }
  static constexpr char kPath[] = "/StatusNotifierItem";
  static constexpr char kMenuPath[] = "/MenuBar";

 private:
  void Register();
  void EmitItemSignal(const char* name, GVariant* parameters);
  GVariant* ItemProperty(const char* name) const;
  GVariant* MenuLayout(int parent, int depth, GVariant* names) const;
  GVariant* MenuEntryProperties(int id, GVariant* names) const;
  GtkWidget* MenuEntry(int id) const;
  void Click(int id);
  static void OnItemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                         GDBusMethodInvocation*, gpointer) noexcept;
  static GVariant* OnItemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GError**, gpointer) noexcept;
  static void OnMenuCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                         GDBusMethodInvocation*, gpointer) noexcept;
  static GVariant* OnMenuProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GError**, gpointer) noexcept;
  static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) noexcept;
  static void OnNameLost(GDBusConnection*, const gchar*, gpointer) noexcept;

  GObjectPtr<GDBusConnection> bus_;
  GtkMenu* menu_;  // the tray's, which outlives the item
  Look look_;
  Handlers handlers_;
  std::string busName_;
  bool shown_ = false;
  bool nameOwned_ = false;
  std::unique_ptr<GDBusNodeInfo, Releaser<g_dbus_node_info_unref>> info_;
  guint itemObject_ = 0;
  guint menuObject_ = 0;
  guint nameOwner_ = 0;
  CancellablePtr registration_;
  SourceId click_;
  int clickedId_ = 0;
};

}  // namespace sljy::gtk
