// A StatusNotifierWatcher on the session bus, as a panel that shows tray icons runs one: it records
// the item that registers. The tests' stand-in tray host and the start-up bench's tray both use it.
#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "linux/Owners.h"

namespace sljy::gtk::test_support {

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

class TrayWatcher {
 public:
  // `hostRegistered`: what the watcher says of its hosts (a watcher may run with no panel showing items).
  explicit TrayWatcher(bool hostRegistered = true) : hostRegistered_(hostRegistered) {
    GError* error = nullptr;
    connection_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!connection_) {
      gtk::GErrorPtr owned(error);
      error_ = error->message;
      return;
    }
    info_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable{Call, GetProperty, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_.get(), "/StatusNotifierWatcher",
                                                      info_->interfaces[0], &vtable, this, nullptr, nullptr);
    owner_ = g_bus_own_name_on_connection(
        connection_.get(), "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<TrayWatcher*>(self)->named_ = true; },
        nullptr, this, nullptr);
  }
  ~TrayWatcher() {
    if (owner_) g_bus_unown_name(owner_);
    if (registration_) g_dbus_connection_unregister_object(connection_.get(), registration_);
    if (info_) g_dbus_node_info_unref(info_);
  }
  TrayWatcher(const TrayWatcher&) = delete;
  TrayWatcher& operator=(const TrayWatcher&) = delete;

  GDBusConnection* Connection() const { return connection_.get(); }
  // Why there is no connection.
  const std::string& Error() const { return error_; }
  // The bus has told this process that it owns the watcher's name (its main loop must have run).
  bool Named() const { return named_; }

  // "bus-name/object-path" of the last item that registered; empty before any.
  std::string itemService;
  std::string itemPath;

 private:
  static void Call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
                   const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer self) {
    auto* host = static_cast<TrayWatcher*>(self);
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
    auto* host = static_cast<TrayWatcher*>(self);
    const std::string_view name(property);
    if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(host->hostRegistered_);
    if (name == "ProtocolVersion") return g_variant_new_int32(0);
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    if (!host->itemService.empty()) g_variant_builder_add(&items, "s", host->itemService.c_str());
    return g_variant_builder_end(&items);
  }

  bool hostRegistered_;
  bool named_ = false;
  std::string error_;
  gtk::GObjectPtr<GDBusConnection> connection_;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  guint owner_ = 0;
};

}  // namespace sljy::gtk::test_support
