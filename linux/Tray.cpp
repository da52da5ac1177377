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

GDBusMessage* Tray::WatchActivation(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                    gpointer data) noexcept {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
    return message;
  if (g_strcmp0(g_dbus_message_get_interface(message), "org.kde.StatusNotifierItem") != 0) return message;
  const char* member = g_dbus_message_get_member(message);
  if (g_strcmp0(member, "Activate") != 0 && g_strcmp0(member, "SecondaryActivate") != 0) return message;
  // This runs on GDBus's own thread: the restore waits for the GUI thread.
  auto* activation = new std::shared_ptr<Activation>(*static_cast<std::shared_ptr<Activation>*>(data));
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
          Program* program = &tray->program_;
          RunGuarded([program] { program->Game().RestoreFromTray(); });
        }
        return G_SOURCE_REMOVE;
      },
      activation, [](gpointer pending) { delete static_cast<std::shared_ptr<Activation>*>(pending); });
  return message;
}

Tray::~Tray() {
  if (activation_) {
    std::lock_guard guard(activation_->lock);
    activation_->tray = nullptr;
  }
  if (filter_) g_dbus_connection_remove_filter(bus_, filter_);
  if (bus_) g_object_unref(bus_);
  if (indicator_) g_object_unref(indicator_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void Tray::Create() {
  if (!bus_) {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_) {
      activation_ = std::make_shared<Activation>();
      activation_->tray = this;
      filter_ = g_dbus_connection_add_filter(
          bus_, WatchActivation, new std::shared_ptr<Activation>(activation_),
          [](gpointer data) { delete static_cast<std::shared_ptr<Activation>*>(data); });
    }
  }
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
