// xfce4-panel with only its notification area (XEmbed icons and StatusNotifierItems), along the bottom of
// the test's screen, with its settings daemon on the test's bus: the panel players meet on Xfce, which
// reads an item's ItemIsMenu and draws its icons itself.
#pragma once

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "linux/Owners.h"
#include "tests/linux/Support.h"

namespace sljy::gtk::test_support {

class XfcePanel {
 public:
  static constexpr int kHeight = 32;

  XfcePanel() {
    const std::string folder = std::string(g_get_user_config_dir()) + "/xfce4/xfconf/xfce-perchannel-xml";
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string settings = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value=")" +
                                 std::to_string(kHeight) + R"("/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";
    EXPECT_TRUE(g_file_set_contents((folder + "/xfce4-panel.xml").c_str(), settings.c_str(), -1, nullptr));
    // Nothing starts on demand on the tests' bus: the panel's settings daemon is started here.
    settings_ = std::make_unique<Companion>(
        std::vector<std::string>{"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"});
    WaitFor([] { return NameOwned("org.xfce.Xfconf"); }, 10s);
    panel_ = std::make_unique<Companion>(std::vector<std::string>{"xfce4-panel", "--disable-wm-check"});
  }
  ~XfcePanel() {
    panel_.reset();
    settings_.reset();
  }
  XfcePanel(const XfcePanel&) = delete;
  XfcePanel& operator=(const XfcePanel&) = delete;

  // Until the panel's notification area is up: its watcher on the bus with the panel registered as its
  // host.
  bool Ready() const {
    return WaitFor(
        [] {
          if (!NameOwned("org.kde.StatusNotifierWatcher")) return false;
          GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
          GVariantPtr reply(g_dbus_connection_call_sync(
              bus.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
              "org.freedesktop.DBus.Properties", "Get",
              g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"),
              G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
          if (!reply) return false;
          GVariant* value = nullptr;
          g_variant_get(reply.get(), "(v)", &value);
          const GVariantPtr owned(value);
          return g_variant_get_boolean(value) == TRUE;
        },
        20s);
  }

  // The middle of the icons the panel draws now, if it draws any: the part of the panel whose pixels
  // differ from its background at the far right end.
  std::optional<GdkPoint> IconCentre() const {
    GdkWindow* root = gdk_get_default_root_window();
    const int width = gdk_window_get_width(root);
    const int top = gdk_window_get_height(root) - kHeight;
    GObjectPtr<GdkPixbuf> strip(gdk_pixbuf_get_from_window(root, 0, top, width, kHeight));
    if (!strip) return std::nullopt;
    const int stride = gdk_pixbuf_get_rowstride(strip.get());
    const int channels = gdk_pixbuf_get_n_channels(strip.get());
    const guchar* pixels = gdk_pixbuf_get_pixels(strip.get());
    const auto at = [&](int x, int y) { return pixels + y * stride + x * channels; };
    const guchar* background = at(width - 2, kHeight / 2);
    int left = width;
    int right = -1;
    for (int y = 2; y < kHeight - 2; ++y)
      for (int x = 0; x < width - 40; ++x) {
        const guchar* pixel = at(x, y);
        if (std::abs(pixel[0] - background[0]) + std::abs(pixel[1] - background[1]) +
                std::abs(pixel[2] - background[2]) >
            60) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    if (right < left) return std::nullopt;
    return GdkPoint{(left + right) / 2, top + kHeight / 2};
  }

  // Clicks the icon with `button`, as a player does; false when the panel shows no icon.
  bool ClickIcon(int button) const {
    std::optional<GdkPoint> centre;
    if (!WaitFor([&] { return (centre = IconCentre()).has_value(); }, 5s)) return false;
    const std::string x = std::to_string(centre->x);
    const std::string y = std::to_string(centre->y);
    const std::string which = std::to_string(button);
    // From off the panel, as a hand comes to the icon: the panel's button sees the pointer enter first.
    return RunQuietly({"xdotool", "mousemove", "640", "300", "sleep", "0.2", "mousemove", x.c_str(),
                       y.c_str(), "sleep", "0.2", "click", which.c_str()});
  }

 private:
  static bool NameOwned(const char* name) {
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return false;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned == TRUE;
  }

  std::unique_ptr<Companion> settings_;
  std::unique_ptr<Companion> panel_;
};

}  // namespace sljy::gtk::test_support
