// F10/F11 through the desktop's global-shortcuts portal, as on Wayland, against a stand-in portal on the
// test's private session bus (tools/linux-ctest runs the tests under dbus-run-session). The stand-in
// follows the portal's Request/Response pattern: each call returns a Request path derived from the
// caller's bus name and its handle_token, and the outcome arrives as that Request's Response signal.
// The virtual display is X11, where the program grabs keys instead; the tests ask for the portal path
// directly (HotKeys::UsePortal, which Grab takes on any other display).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "linux/GameWindow.h"
#include "linux/HotKeys.h"
#include "linux/Owners.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/StandInTrayHost.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

// The order of the interfaces matters: the constructor exports interfaces[0], the shortcuts, and
// CreateSession exports interfaces[1], the session. GDBus checks incoming arguments against these
// signatures before Call sees them, so Call unpacks them without checks of its own.
constexpr char kPortalXml[] = R"xml(
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/><arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/><arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/><arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/><arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>)xml";

// Plays the portal on a bus connection of its own. Calls are answered from the main loop, so
// nothing happens here until a test waits with WaitFor. Its address is registered as the handlers'
// data, so it must stay in place until the destructor has unregistered both objects.
class StandInPortal {
 public:
  // `bindResponse`: what the BindShortcuts request answers (0 bound, 1 the player cancelled).
  explicit StandInPortal(guint32 bindResponse = 0) : bindResponse_(bindResponse) {
    GError* error = nullptr;
    gtk::GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    // When the address lookup fails, no connection is tried and `error` still holds the lookup's
    // reason; otherwise it holds the connection's.
    if (address)
      connection_.reset(g_dbus_connection_new_for_address_sync(
          address.get(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error));
    if (!connection_) {
      // Owns the error until the return, so that its message can still be read on the next line.
      // The early return leaves the other members null or 0, which the destructor skips.
      gtk::GErrorPtr owned(error);
      ADD_FAILURE() << "no session bus: " << error->message;
      return;
    }
    info_ = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
    static const GDBusInterfaceVTable vtable{Call, GetProperty, nullptr, {}};
    // The object is exported before the name is requested: whoever finds the name on the bus finds
    // the object behind it too.
    registration_ = g_dbus_connection_register_object(connection_.get(), "/org/freedesktop/portal/desktop",
                                                      info_->interfaces[0], &vtable, this, nullptr, nullptr);
    // Asked of the bus itself: the name is ours once this returns.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // Stays 0 when the call itself fails, so the check below fails in that case as well.
    guint32 outcome = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &outcome);
      g_variant_unref(reply);
    }
    // 1 is the bus's answer for the primary owner. Flag 4 in the request means not to queue, so a
    // name held by another connection would answer 3 instead.
    EXPECT_EQ(outcome, 1u) << "the stand-in owns the portal's name";
  }
  ~StandInPortal() {
    if (sessionRegistration_) g_dbus_connection_unregister_object(connection_.get(), sessionRegistration_);
    if (registration_) g_dbus_connection_unregister_object(connection_.get(), registration_);
    if (info_) g_dbus_node_info_unref(info_);
    if (connection_) g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }

  // Sends Activated for a shortcut, for the session the program made or another.
  void Activate(const char* id, const std::string& session = {}) {
    // The parameter hides the member of the same name, hence `this->`. An empty argument means the
    // session from CreateSession, so the program must have made its calls first; they also fill in
    // `client`, the signal's only addressee.
    const std::string path = session.empty() ? this->session : session;
    g_dbus_connection_emit_signal(connection_.get(), client.c_str(), "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.GlobalShortcuts", "Activated",
                                  g_variant_new("(osta{sv})", path.c_str(), id, guint64{0}, nullptr),
                                  nullptr);
  }

  std::string client;                                      // the program's unique bus name
  std::string session;                                     // the session the program created
  // Filled in the order the program lists the shortcuts and never cleared, so a second
  // BindShortcuts would add to it.
  std::vector<std::pair<std::string, std::string>> bound;  // id, preferred trigger
  bool closed = false;

 private:
  // Builds the path the caller can work out before the reply arrives: sender ":1.42" with
  // handle_token "t" gives "/org/freedesktop/portal/desktop/request/1_42/t". The colon is dropped
  // and dots become underscores because an object path allows neither.
  static std::string Request(const std::string& sender, GVariant* options) {
    const char* token = "";
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string part = sender.substr(1);
    for (char& c : part)
      if (c == '.') c = '_';
    return "/org/freedesktop/portal/desktop/request/" + part + "/" + token;
  }

  // Takes over the floating `results`. Callers return the method's reply first, so on this one
  // connection the request's path goes out ahead of its outcome.
  void Respond(const std::string& request, guint32 response, GVariant* results) {
    g_dbus_connection_emit_signal(connection_.get(), client.c_str(), request.c_str(),
                                  "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", response, results), nullptr);
  }

  // Serves both exported objects; the interface name tells a session's Close from the portal's own
  // methods.
  static void Call(GDBusConnection*, const gchar* sender, const gchar*, const gchar* interface,
                   const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer self) {
    auto* portal = static_cast<StandInPortal*>(self);
    const std::string_view name(method);
    if (std::string_view(interface) == "org.freedesktop.portal.Session" && name == "Close") {
      portal->closed = true;
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    portal->client = sender;
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (name == "CreateSession") {
      GVariant* options = g_variant_get_child_value(parameters, 0);
      const std::string request = Request(sender, options);
      const char* token = "";
      g_variant_lookup(options, "session_handle_token", "&s", &token);
      g_variant_unref(options);
      // The session path reuses the request's sender part: ".../request/1_42/t" is cut to
      // ".../request/1_42", its nine characters "/request/" become "/session/", and the session's
      // own token is appended.
      portal->session = request.substr(0, request.rfind('/'));
      portal->session.replace(portal->session.find("/request/"), 9, "/session/");
      portal->session += std::string("/") + token;
      static const GDBusInterfaceVTable vtable{Call, nullptr, nullptr, {}};
      // Exported before its path is sent out, so a Close on the new session finds a handler.
      portal->sessionRegistration_ =
          g_dbus_connection_register_object(portal->connection_.get(), portal->session.c_str(),
                                            portal->info_->interfaces[1], &vtable, portal, nullptr, nullptr);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
      // The handle travels as a string, not as an object path; a lookup for type "o" would not
      // find it.
      g_variant_builder_add(&results, "{sv}", "session_handle",
                            g_variant_new_string(portal->session.c_str()));
      portal->Respond(request, 0, g_variant_builder_end(&results));
      return;
    }
    // BindShortcuts
    const char* session = nullptr;
    GVariantIter* shortcuts = nullptr;
    const char* parent = nullptr;
    GVariant* options = nullptr;
    // `session` and `parent` are borrowed from `parameters`, while the iterator and `options` are
    // new and have to be released below.
    g_variant_get(parameters, "(&oa(sa{sv})&s@a{sv})", &session, &shortcuts, &parent, &options);
    const char* id = nullptr;
    GVariant* properties = nullptr;
    while (g_variant_iter_loop(shortcuts, "(&s@a{sv})", &id, &properties)) {
      const char* trigger = "";
      g_variant_lookup(properties, "preferred_trigger", "&s", &trigger);
      // The pair copies both strings, as the loop releases `properties` on its next turn.
      portal->bound.emplace_back(id, trigger);
    }
    g_variant_iter_free(shortcuts);
    const std::string request = Request(sender, options);
    g_variant_unref(options);
    // An unknown session gets a D-Bus error in place of a request path, and no Response follows.
    if (portal->session != session) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                 "no such session");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
    portal->Respond(request, portal->bindResponse_, g_variant_builder_end(&results));
  }

  static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GError**, gpointer) {
    // No name check is needed: version is the one property the XML declares.
    return g_variant_new_uint32(1);
  }

  guint32 bindResponse_;
  gtk::GObjectPtr<GDBusConnection> connection_;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  guint sessionRegistration_ = 0;
};

TEST(HotKeyPortal, BindsBothShortcutsAndActivatedTogglesTrayAndFullScreen) {
  // The portal and the tray host are declared outside the program's block so that they outlive it;
  // the Close sent as the program ends still needs a receiver.
  StandInPortal portal;
  StandInTrayHost tray;
  ASSERT_TRUE(tray.Ready());
  {
    gtk::Program program(TestFolders());
    gtk::GameWindow& game = program.Game();
    program.HandOff("about:blank");
    ASSERT_TRUE(WaitFor([&] { return game.Visible(); }));
    program.Keys().UsePortal();
    // Both requests are answered through the main loop, so Grabbed() and the bound list are
    // checked only after this.
    ASSERT_TRUE(WaitFor([&] { return program.Keys().PortalAnswered(); }));
    EXPECT_TRUE(program.Keys().Grabbed());
    const std::vector<std::pair<std::string, std::string>> expected{{"boss-key", "F10"},
                                                                    {"full-screen", "F11"}};
    EXPECT_EQ(portal.bound, expected);

    portal.Activate("full-screen");
    EXPECT_TRUE(WaitFor([&] { return !game.TitleBarShown(); })) << "full screen";
    portal.Activate("full-screen");
    EXPECT_TRUE(WaitFor([&] { return game.TitleBarShown(); }));

    ASSERT_TRUE(WaitFor([&] { return program.TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
    portal.Activate("boss-key");
    EXPECT_TRUE(WaitFor([&] { return !game.Visible(); })) << "into the tray";
    EXPECT_TRUE(program.TrayIcon().Shown());
    // A shortcut of some other session is not ours.
    portal.Activate("boss-key", portal.session + "x");
    // The condition is never true, so this runs the loop for the full 300 ms. Had the foreign
    // signal been accepted, the boss key would have toggled the hidden game back into view by
    // then.
    WaitFor([] { return false; }, 300ms);
    EXPECT_FALSE(game.Visible());
    portal.Activate("boss-key");
    EXPECT_TRUE(WaitFor([&] { return game.Visible(); })) << "back from the tray";
    EXPECT_FALSE(program.TrayIcon().Shown());
  }
  EXPECT_TRUE(WaitFor([&] { return portal.closed; })) << "the session is closed at exit";
}

// Without the portal, or when the player refuses the shortcuts, F10/F11 stay window shortcuts and
// the player is told so.
TEST(HotKeyPortal, WithoutItTheKeysStayWindowShortcutsAndThePlayerIsTold) {
  // The order counts: the notice comes once per run, not once per Program, so the case without a
  // portal must come first to hear it.
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "the player refused" : "no portal");
    std::unique_ptr<StandInPortal> portal;
    // Response 1 to BindShortcuts is the player's refusal; the session itself is still created.
    if (present) portal = std::make_unique<StandInPortal>(1);
    gtk::Program program(TestFolders());
    testing::internal::CaptureStderr();
    program.Keys().UsePortal();
    const bool answered = WaitFor([&] { return program.Keys().PortalAnswered(); });
    // The capture ends before the assertion, which may leave the test; a capture left open would
    // break the next one.
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(program.Keys().Grabbed());
    // Once per run: the first case says it.
    if (!present) {
      EXPECT_NE(told.find("F10 and F11 work while the game window has the keyboard"), std::string::npos)
          << told;
    } else {
      EXPECT_EQ(told, "") << "said once only";
      // Here the program is still running, so the refusal itself must close the session, not the
      // exit as in the test above.
      EXPECT_TRUE(WaitFor([&] { return portal->closed; })) << "the refused session is closed";
    }
  }
}

}  // namespace

}  // namespace sljy::gtk
