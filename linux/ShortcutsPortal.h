// System-wide shortcuts through the desktop's portal (org.freedesktop.portal.GlobalShortcuts), for
// Wayland, where no program may grab keys. The portal answers each call through a Request object: the
// call names a token, the reply arrives as that Request's Response signal. A session is created, the
// shortcuts are bound (the desktop may ask the player first), and Activated signals name the shortcut.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/Owners.h"

namespace sljy::gtk {

class ShortcutsPortal {
 public:
  struct Shortcut {
    std::string id;
    std::string description;
    std::string preferredTrigger;  // in the portal's key notation: "F10", "CTRL+a"
  };
  using ActivatedHandler = std::function<void(std::string_view id)>;
  // Whether the shortcuts could be had: false when there is no portal, the desktop refused or an error
  // ended the exchange.
  using ReadyHandler = std::function<void(bool bound)>;

  ShortcutsPortal(std::vector<Shortcut> shortcuts, ActivatedHandler activated);
  ~ShortcutsPortal();  // closes the session
  ShortcutsPortal(const ShortcutsPortal&) = delete;
  ShortcutsPortal& operator=(const ShortcutsPortal&) = delete;

  // Asks the portal on the session bus; `ready` runs once with the outcome, from the main loop.
  void Start(ReadyHandler ready);
  bool Bound() const { return bound_; }

 private:
  using ResponseStep = void (ShortcutsPortal::*)(guint32 response, GVariant* results);
  // A call's reply, or none: a failure ends the exchange.
  // A failure is logged at `level`.
  static GVariantPtr Reply(GObject* source, GAsyncResult* result, gpointer self,
                           GLogLevelFlags level) noexcept;
  static void OnVersion(GObject*, GAsyncResult*, gpointer) noexcept;
  static void OnCallReturned(GObject*, GAsyncResult*, gpointer) noexcept;
  static void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                         gpointer) noexcept;
  static void OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                          gpointer) noexcept;
  // Starts a call's options with a new token naming its Request; the token.
  std::string StartOptions(GVariantBuilder* options);
  // Calls a portal method whose answer comes as a Response on the Request named by `token`.
  void CallWithRequest(const char* method, GVariant* parameters, const std::string& token, ResponseStep next);
  void SessionCreated(guint32 response, GVariant* results);
  void ShortcutsBound(guint32 response, GVariant* results);
  void Finish(bool bound);
  void CloseSession();

  std::vector<Shortcut> shortcuts_;
  ActivatedHandler activated_;
  ReadyHandler ready_;
  GObjectPtr<GDBusConnection> bus_;
  std::string sender_;   // the request path's part for this connection
  std::string session_;  // the session's object path once created
  ResponseStep next_ = nullptr;
  unsigned tokens_ = 0;
  // Last, so they go first: what calls back into the portal object.
  CancellablePtr cancellable_;
  BusSubscription responseSubscription_;
  BusSubscription activatedSubscription_;
  bool bound_ = false;
  bool finished_ = false;
};

}  // namespace sljy::gtk
