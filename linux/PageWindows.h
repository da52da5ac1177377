// The windows a window's page opens (window.open, a link or a form with a target): a page of the
// portal (payment, events, service: they need the player's login) opens in a plain window of the
// program that shares the page's session and process, so that window.opener and postMessage work as
// in a browser; another host's page goes to the default browser; anything else is refused. The
// windows belong to the window whose page opened them: they go into the tray with it, come back with
// it and end with its page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linux/Owners.h"

namespace sljy::gtk {

class PageComeback;

class PageWindows {
 public:
  // Windows opened by `opener`'s pages (and by theirs) belong to `owner`. `claim` is the owner's own
  // rule for where a page goes, asked first for every window and every navigation in one: true when
  // it took the address elsewhere (the launcher's play page goes to the game window).
  PageWindows(GtkWindow* owner, WebKitWebView* opener, std::function<bool(const std::string&)> claim = {});
  ~PageWindows();
  PageWindows(const PageWindows&) = delete;
  PageWindows& operator=(const PageWindows&) = delete;

  // With the owner into the tray: hidden and silent; back with it, as they were.
  void Hide();
  void Show();
  // The owner's page has ended: every window closes.
  void CloseAll();

  // The windows open now, oldest first, and each one's page.
  std::vector<GtkWindow*> Windows() const;
  WebKitWebView* PageOf(GtkWindow* window) const;

 private:
  struct Window;

  GtkWidget* Open(WebKitWebView* opener, const std::string& address);
  void Place(Window& window);
  void Close(Window* window);
  void ConnectPage(WebKitWebView* view, Window* window);

  static GtkWidget* OnCreate(WebKitWebView* opener, WebKitNavigationAction* action, gpointer self) noexcept;
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer self) noexcept;
  static void OnReadyToShow(WebKitWebView* view, gpointer window) noexcept;
  static void OnClose(WebKitWebView* view, gpointer window) noexcept;
  static void OnTitle(GObject* view, GParamSpec*, gpointer window) noexcept;
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer window) noexcept;

  GtkWindow* owner_;
  std::function<bool(const std::string&)> claim_;
  bool away_ = false;  // the owner is in the tray
  std::vector<std::unique_ptr<Window>> windows_;
  // Windows closed from their own signals, destroyed once those have returned.
  std::vector<std::unique_ptr<Window>> closed_;
  SourceId sweep_;
  // Last, so disconnected first.
  SignalConnection create_;
};

}  // namespace sljy::gtk
