// A stand-in tray host: a StatusNotifierWatcher on the test's private session bus (tools/linux-ctest runs
// the tests under dbus-run-session), which records the items that register and lets the test read and
// activate them as a panel would.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "linux/Owners.h"
#include "tests/linux/Support.h"
#include "tests/linux/TrayWatcher.h"

namespace sljy::gtk::test_support {

class StandInTrayHost : public TrayWatcher {
 public:
  explicit StandInTrayHost(bool hostRegistered = true) : TrayWatcher(hostRegistered) {
    if (!Connection()) ADD_FAILURE() << "no session bus: " << Error();
  }

  // Until the bus says the watcher's name is owned.
  bool Ready() const {
    return WaitFor([] {
      GError* error = nullptr;
      gtk::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
      if (!bus) {
        gtk::GErrorPtr owned(error);
        return false;
      }
      gtk::GVariantPtr reply(g_dbus_connection_call_sync(
          bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
          g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
      gboolean owned = FALSE;
      if (reply) g_variant_get(reply.get(), "(b)", &owned);
      return owned == TRUE;
    });
  }
  // The registered item as the panel sees it (its properties fetched), or nothing. Asynchronous: the
  // item is served by this very process's main loop.
  gtk::GObjectPtr<GDBusProxy> Item() const {
    if (itemService.empty()) return {};
    struct Result {
      bool done = false;
      GDBusProxy* proxy = nullptr;
    } result;
    g_dbus_proxy_new(
        Connection(), G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, itemService.c_str(),
        itemPath.c_str(), "org.kde.StatusNotifierItem", nullptr,
        [](GObject*, GAsyncResult* async, gpointer data) {
          auto* out = static_cast<Result*>(data);
          out->proxy = g_dbus_proxy_new_finish(async, nullptr);
          out->done = true;
        },
        &result);
    WaitFor([&] { return result.done; }, 10s);
    return gtk::GObjectPtr<GDBusProxy>(result.proxy);
  }
};

}  // namespace sljy::gtk::test_support
