// A stand-in tray host: a StatusNotifierWatcher on the test's private session bus (tools/linux-ctest runs
// the tests under dbus-run-session), which records the items that register and lets the test read and
// activate them as a panel would.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "linux/Owners.h"
#include "tests/linux/Support.h"

namespace linuxtest {

constexpr char kWatcherXml[] = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

class StandInTrayHost {
 public:
  // `hostRegistered`: what the watcher says of its hosts (a watcher may run with no panel showing items).
  explicit StandInTrayHost(bool hostRegistered = true) : hostRegistered_(hostRegistered) {
    GError* error = nullptr;
    connection_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!connection_) {
      linux::GErrorPtr owned(error);
      ADD_FAILURE() << "no session bus: " << error->message;
      return;
    }
    info_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable{Call, GetProperty, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_.get(), "/StatusNotifierWatcher",
                                                      info_->interfaces[0], &vtable, this, nullptr, nullptr);
    owner_ = g_bus_own_name_on_connection(connection_.get(), "org.kde.StatusNotifierWatcher",
                                          G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
  }
  ~StandInTrayHost() {
    if (owner_) g_bus_unown_name(owner_);
    if (registration_) g_dbus_connection_unregister_object(connection_.get(), registration_);
    if (info_) g_dbus_node_info_unref(info_);
  }

  GDBusConnection* Connection() const { return connection_.get(); }
  // Until the bus says the watcher's name is owned.
  bool Ready() const {
    return WaitFor([] {
      GError* error = nullptr;
      linux::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
      if (!bus) {
        linux::GErrorPtr owned(error);
        return false;
      }
      linux::GVariantPtr reply(g_dbus_connection_call_sync(
          bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
          g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
      gboolean owned = FALSE;
      if (reply) g_variant_get(reply.get(), "(b)", &owned);
      return owned == TRUE;
    });
  }
  // "bus-name/object-path" of the last item that registered; empty before any.
  std::string itemService;
  std::string itemPath;

  // The registered item as the panel sees it (its properties fetched), or nothing. Asynchronous: the
  // item is served by this very process's main loop.
  linux::GObjectPtr<GDBusProxy> Item() const {
    if (itemService.empty()) return {};
    struct Result {
      bool done = false;
      GDBusProxy* proxy = nullptr;
    } result;
    g_dbus_proxy_new(
        connection_.get(), G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, itemService.c_str(),
        itemPath.c_str(), "org.kde.StatusNotifierItem", nullptr,
        [](GObject*, GAsyncResult* async, gpointer data) {
          auto* out = static_cast<Result*>(data);
          out->proxy = g_dbus_proxy_new_finish(async, nullptr);
          out->done = true;
        },
        &result);
    WaitFor([&] { return result.done; }, 10s);
    return linux::GObjectPtr<GDBusProxy>(result.proxy);
  }

 private:
  static void Call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
                   const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer self) {
    auto* host = static_cast<StandInTrayHost*>(self);
    if (std::string_view(method) == "RegisterStatusNotifierItem") {
      const gchar* item = nullptr;
      g_variant_get(parameters, "(&s)", &item);
      // An item names its object path, or its bus name with the default path.
      if (item[0] == '/') {
        host->itemService = sender;
        host->itemPath = item;
      } else {
        host->itemService = item;
        host->itemPath = "/StatusNotifierItem";
      }
      g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher",
                                    "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                                    g_variant_new("(s)", item), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* property, GError**, gpointer self) {
    auto* host = static_cast<StandInTrayHost*>(self);
    const std::string_view name(property);
    if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(host->hostRegistered_);
    if (name == "ProtocolVersion") return g_variant_new_int32(0);
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    if (!host->itemService.empty()) g_variant_builder_add(&items, "s", host->itemService.c_str());
    return g_variant_builder_end(&items);
  }

  bool hostRegistered_;
  linux::GObjectPtr<GDBusConnection> connection_;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  guint owner_ = 0;
};

}  // namespace linuxtest
