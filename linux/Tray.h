// The tray icon while the game is hidden by the boss key: a StatusNotifierItem (libayatana-appindicator)
// with the game window's menu; activating it brings the game back.
#pragma once

#include <gtk/gtk.h>

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <string>

namespace shell {

class Program;

class Tray {
 public:
  explicit Tray(Program& program);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  void Add();
  void Remove();
  bool Shown() const { return shown_; }
  GtkMenu* Menu() const { return GTK_MENU(menu_); }

 private:
  void Create();
  // libayatana-appindicator answers neither Activate nor SecondaryActivate with anything but its menu:
  // the calls are seen on the bus as they arrive and the game restored on the GUI thread.
  struct Activation {
    std::mutex lock;
    Tray* tray = nullptr;  // null once the tray is gone
  };
  static GDBusMessage* WatchActivation(GDBusConnection*, GDBusMessage*, gboolean, gpointer) noexcept;

  Program& program_;
  GtkWidget* menu_;
  void* indicator_ = nullptr;  // AppIndicator, made on first use
  bool shown_ = false;
  std::string iconFolder_;
  std::shared_ptr<Activation> activation_;
  GDBusConnection* bus_ = nullptr;
  guint filter_ = 0;
};

}  // namespace shell
