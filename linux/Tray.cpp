#include "linux/Tray.h"

#include <glib/gstdio.h>
#include <libayatana-appindicator/app-indicator.h>

#include "linux/Art.h"
#include "linux/Dialogs.h"
#include "linux/GameWindow.h"
#include "linux/Program.h"

namespace shell {

namespace {

GtkWidget* AddItem(GtkWidget* menu, const char* caption, void (GameWindow::*command)(), Program& program) {
  GtkWidget* item = gtk_menu_item_new_with_label(caption);
  struct Binding {
    Program* program;
    void (GameWindow::*command)();
  };
  g_signal_connect_data(
      item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) noexcept {
        auto* binding = static_cast<Binding*>(data);
        RunGuarded([binding] { (binding->program->Game().*(binding->command))(); });
      }),
      new Binding{&program, command}, [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); },
      GConnectFlags{});
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

}  // namespace

Tray::Tray(Program& program) : program_(program), menu_(gtk_menu_new()) {
  g_object_ref_sink(menu_);
  AddItem(menu_, "刷新", &GameWindow::Refresh, program_);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
  AddItem(menu_, "清理缓存", &GameWindow::ClearCache, program_);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
  AddItem(menu_, "开机启动", &GameWindow::EnableAutoRun, program_);
  gtk_widget_show_all(menu_);
  iconFolder_ = program_.Paths().data + "/icons";
}

Tray::~Tray() {
  if (indicator_) g_object_unref(indicator_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void Tray::Create() {
  // The indicator names its icon by a file in a folder of ours: the program's icon from its artwork.
  g_mkdir_with_parents(iconFolder_.c_str(), 0700);
  const std::string iconPath = iconFolder_ + "/sljy-tray.png";
  try {
    const GBytesPtr icon = PictureFile("Image2");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(icon.get(), &size));
    g_file_set_contents(iconPath.c_str(), data, static_cast<gssize>(size), nullptr);
  } catch (...) {
    // Without its picture the item still appears, with the desktop's default icon.
  }
  AppIndicator* indicator = app_indicator_new_with_path(
      "sljy", "sljy-tray", APP_INDICATOR_CATEGORY_APPLICATION_STATUS, iconFolder_.c_str());
  app_indicator_set_title(indicator, "ORVELIA霜林紀元");
  app_indicator_set_menu(indicator, GTK_MENU(menu_));
  // The item's activation (a click where the tray host supports it, a middle click elsewhere) restores.
  GtkWidget* restore = gtk_menu_item_new();
  g_object_ref_sink(restore);
  gtk_widget_show(restore);  // the indicator activates only a visible, sensitive target
  g_signal_connect(restore, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) noexcept {
                     auto* program = static_cast<Program*>(data);
                     RunGuarded([program] { program->Game().RestoreFromTray(); });
                   }),
                   &program_);
  app_indicator_set_secondary_activate_target(indicator, restore);
  g_object_unref(restore);  // the indicator holds it
  indicator_ = indicator;
}

void Tray::Add() {
  if (!indicator_) Create();
  app_indicator_set_status(static_cast<AppIndicator*>(indicator_), APP_INDICATOR_STATUS_ACTIVE);
  shown_ = true;
}

void Tray::Remove() {
  // Gone from the bus, not merely passive: nothing of the program stays in the tray.
  if (indicator_) {
    app_indicator_set_status(static_cast<AppIndicator*>(indicator_), APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
    indicator_ = nullptr;
  }
  shown_ = false;
}

}  // namespace shell
