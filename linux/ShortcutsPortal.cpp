/*
 * Asks the desktop portal for system-wide shortcuts in a chain of asynchronous D-Bus calls driven
 * by the main loop. Start asks for the interface's version; the answer leads to CreateSession, its
 * Response to BindShortcuts, and that Response to Finish, which reports the outcome once. One
 * request runs at a time, because the next step and the Response subscription are single fields
 * that each call overwrites. Failures on the way end in Finish too, which then closes the session.
 * After a successful binding, OnActivated passes the shortcut ids to the handler.
 */
#include "linux/ShortcutsPortal.h"

#include <cstdio>
#include <exception>

namespace sljy::gtk {

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
// A desktop that asks the player before binding waits for them: only the first question is bounded.
constexpr int kVersionTimeoutMs = 5000;

bool Cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// The portal names a request after the caller's unique bus name: ":1.42" becomes "1_42".
std::string SenderPart(GDBusConnection* bus) {
  const char* unique = g_dbus_connection_get_unique_name(bus);
  // A connection without a unique name gives an empty part, and a name without the leading colon
  // is taken whole.
  std::string part = unique && unique[0] == ':' ? unique + 1 : (unique ? unique : "");
  for (char& c : part)
    if (c == '.') c = '_';
  return part;
}

}  // namespace

ShortcutsPortal::ShortcutsPortal(std::vector<Shortcut> shortcuts, ActivatedHandler activated)
    : shortcuts_(std::move(shortcuts)), activated_(std::move(activated)), cancellable_(g_cancellable_new()) {}

ShortcutsPortal::~ShortcutsPortal() { CloseSession(); }

// Does nothing before a session exists or after it was closed: clearing session_ lets Finish and
// the destructor both call this without a second Close.
void ShortcutsPortal::CloseSession() {
  if (!bus_ || session_.empty()) return;
  // No answer is awaited, but at exit the request must leave before the process does.
  g_dbus_connection_call(bus_.get(), kPortal, session_.c_str(), "org.freedesktop.portal.Session", "Close",
                         nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
  session_.clear();
}

void ShortcutsPortal::Start(ReadyHandler ready) {
  // Stored before anything can fail: without a bus, Finish calls it before Start returns.
  ready_ = std::move(ready);
  GError* raw = nullptr;
  bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!bus_) {
    // No session bus: no portal either, and the player is told that the keys are the window's.
    const GErrorPtr error(raw);
    g_debug("No session bus for the shortcuts portal: %s", error->message);
    Finish(false);
    return;
  }
  sender_ = SenderPart(bus_.get());
  // The interface's version property answers only where the portal offers global shortcuts.
  g_dbus_connection_call(bus_.get(), kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kShortcuts, "version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kVersionTimeoutMs, cancellable_.get(), OnVersion, this);
}

GVariantPtr ShortcutsPortal::Reply(GObject* source, GAsyncResult* result, gpointer self,
                                   GLogLevelFlags level) noexcept {
  // A failure other than cancelling has already gone through Finish when this returns, so callers
  // just stop on an empty reply and must not touch `self` first.
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  const GErrorPtr error(raw);
  // Cancelled only by the destructor: the portal object is gone then.
  if (reply || Cancelled(error.get())) return reply;
  g_log(G_LOG_DOMAIN, level, "The shortcuts portal did not answer: %s", error->message);
  static_cast<ShortcutsPortal*>(self)->Finish(false);
  return reply;
}

void ShortcutsPortal::OnVersion(GObject* source, GAsyncResult* result, gpointer self) noexcept {
  // Most desktops have no portal with global shortcuts: the player is told that the keys are the window's.
  if (!Reply(source, result, self, G_LOG_LEVEL_DEBUG)) return;
  auto* portal = static_cast<ShortcutsPortal*>(self);
  // Subscribed before the session exists, so that no activation is missed between binding and
  // listening; OnActivated drops what comes before bound_ is set.
  portal->activatedSubscription_ = BusSubscription(
      portal->bus_.get(),
      g_dbus_connection_signal_subscribe(portal->bus_.get(), kPortal, kShortcuts, "Activated", kPortalPath,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, portal, nullptr));
  GVariantBuilder options;
  const std::string token = portal->StartOptions(&options);
  // The one token names both the request and the session in this call.
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
  portal->CallWithRequest("CreateSession", g_variant_new("(a{sv})", &options), token,
                          &ShortcutsPortal::SessionCreated);
}

std::string ShortcutsPortal::StartOptions(GVariantBuilder* options) {
  // The counter makes each token new within this object: "sljy1" for CreateSession, "sljy2" for
  // BindShortcuts. A repeated token would give two requests the same path. The builder stays open,
  // so the caller can add options before g_variant_new consumes it.
  const std::string token = "sljy" + std::to_string(++tokens_);
  g_variant_builder_init(options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  return token;
}

void ShortcutsPortal::CallWithRequest(const char* method, GVariant* parameters, const std::string& token,
                                      ResponseStep next) {
  // Listening before the call: the Response may come before the call's own reply.
  const std::string request = std::string(kPortalPath) + "/request/" + sender_ + "/" + token;
  // The path is worked out here rather than taken from the reply: sender "1_42" and token "sljy1"
  // give /org/freedesktop/portal/desktop/request/1_42/sljy1. It must match the handle_token in
  // `parameters`, or the Response goes unheard.
  responseSubscription_ = BusSubscription(
      bus_.get(), g_dbus_connection_signal_subscribe(bus_.get(), kPortal, "org.freedesktop.portal.Request",
                                                     "Response", request.c_str(), nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, this, nullptr));
  next_ = next;
  // The default timeout (-1) covers just the method's reply, which carries the request's path; the
  // wait for the Response has no limit, so the player may take their time.
  g_dbus_connection_call(bus_.get(), kPortal, kPortalPath, kShortcuts, method, parameters,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                         OnCallReturned, this);
}

void ShortcutsPortal::OnCallReturned(GObject* source, GAsyncResult* result, gpointer self) noexcept {
  // The answer itself comes as the Request's Response.
  static_cast<void>(Reply(source, result, self, G_LOG_LEVEL_WARNING));
}

void ShortcutsPortal::OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* parameters, gpointer self) noexcept {
  auto* portal = static_cast<ShortcutsPortal*>(self);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return portal->Finish(false);
  // Dropped before the step runs: SessionCreated subscribes to the next request in the same field,
  // and a reset afterwards would silence that one.
  portal->responseSubscription_.reset();
  // Copied and cleared first for the same reason, as the step may store its own successor in
  // next_.
  const ResponseStep step = portal->next_;
  portal->next_ = nullptr;
  if (!step) return;
  guint32 response = 0;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  // Keeps the results alive during the step, which reads strings that point into them.
  const GVariantPtr owned(results);
  (portal->*step)(response, results);
}

void ShortcutsPortal::SessionCreated(guint32 response, GVariant* results) {
  // 0 is success; 1 the player cancelled; 2 anything else.
  const char* session = nullptr;
  // The handle is accepted as a string or as an object path. Either way it must be a valid path,
  // since BindShortcuts sends it as type "o" and CloseSession calls an object at it.
  if (response != 0 ||
      !(g_variant_lookup(results, "session_handle", "&s", &session) ||
        g_variant_lookup(results, "session_handle", "&o", &session)) ||
      !g_variant_is_object_path(session))
    return Finish(false);
  // Copied, because the string belongs to the results. From here on a failed binding has a session
  // to close.
  session_ = session;
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
  for (const Shortcut& shortcut : shortcuts_) {
    // Each inner builder is consumed when its shortcut is added to the list, so it is set up anew
    // in each round.
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description",
                          g_variant_new_string(shortcut.description.c_str()));
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                          g_variant_new_string(shortcut.preferredTrigger.c_str()));
    g_variant_builder_add(&list, "(sa{sv})", shortcut.id.c_str(), &properties);
  }
  GVariantBuilder options;
  const std::string token = StartOptions(&options);
  CallWithRequest("BindShortcuts", g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &list, "", &options),
                  token, &ShortcutsPortal::ShortcutsBound);
}

// Any response but 0 counts as a refusal; the results are not read.
void ShortcutsPortal::ShortcutsBound(guint32 response, GVariant*) { Finish(response == 0); }

// The first outcome wins: a call's error reply and a Response can both arrive, and the later one
// is ignored. The state is settled before ready_ runs, so the handler already sees the right
// Bound().
void ShortcutsPortal::Finish(bool bound) {
  if (finished_) return;
  finished_ = true;
  bound_ = bound;
  if (!bound) {
    activatedSubscription_.reset();
    CloseSession();
  }
  responseSubscription_.reset();
  if (!ready_) return;
  // Finish is reached from noexcept callbacks that GLib calls, where an escaping exception would
  // end the program.
  try {
    ready_(bound);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sljy: %s\n", e.what());
  }
}

void ShortcutsPortal::OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* parameters, gpointer self) noexcept {
  auto* portal = static_cast<ShortcutsPortal*>(self);
  // Checking the type first matters because g_variant_get on a value of another shape is a
  // programming error in GLib.
  if (!portal->bound_ || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  const char* session = nullptr;
  const char* id = nullptr;
  g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
  // Signals for another session are ignored. Both strings point into `parameters`, so a handler
  // that keeps the id must copy it.
  if (portal->session_ != session || !portal->activated_) return;
  try {
    portal->activated_(id);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sljy: %s\n", e.what());
  }
}

}  // namespace sljy::gtk
