// The tray icon while the game is hidden by the boss key: a StatusNotifierItem (libayatana-appindicator)
// with the game window's menu; activating it brings the game back.
#pragma once

#include <gtk/gtk.h>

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

  Program& program_;
  GtkWidget* menu_;
  void* indicator_ = nullptr;  // AppIndicator, made on first use
  bool shown_ = false;
  std::string iconFolder_;
};

}  // namespace shell
