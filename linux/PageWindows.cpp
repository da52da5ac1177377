/*
 * Turns each request of a page for a new window into a refusal, a hand-over to the default browser
 * or a GTK window with its own web view. The engine's "create" signal leads to Open, which returns
 * the new view unshown; "ready-to-show" later places and presents it. Windows opened by those
 * windows land in the same list, windows_. Closing moves a window from windows_ to closed_, and an
 * idle call destroys it there, because the request comes from a signal of the window itself. away_
 * carries the tray state to windows that open or become ready while the owner is hidden.
 */
#include "linux/PageWindows.h"

#include <algorithm>
#include <utility>

#include "core/PageWindows.h"
#include "core/Texts.h"
#include "linux/Dialogs.h"
#include "linux/GameDesktop.h"
#include "linux/PageComeback.h"
#include "linux/PortalLinks.h"

namespace sljy::gtk {

// Signal handlers get a raw pointer to this struct, so it lives on the heap behind a unique_ptr:
// its address stays the same when it moves between windows_, closed_ and the local list in
// CloseAll.
struct PageWindows::Window {
  PageWindows* windows;
  WidgetPtr window;
  WebKitWebView* page = nullptr;  // the window's
  bool awayWithOwner = false;     // hidden while the owner is in the tray
  std::unique_ptr<PageComeback> comeback;
  // Last, so disconnected first.
  std::vector<SignalConnection> signals;
};

// Only "create" is connected on the opener. Its own navigations are not watched here; claim_ is
// asked for those of the opened windows alone.
PageWindows::PageWindows(GtkWindow* owner, WebKitWebView* opener,
                         std::function<bool(const std::string&)> claim)
    : owner_(owner),
      claim_(std::move(claim)),
      create_(Connect(opener, "create", G_CALLBACK(OnCreate), this)) {}

PageWindows::~PageWindows() {
  // The opener's signal goes first, so that its page cannot add a window while the lists are
  // emptied.
  create_.reset();
  CloseAll();
  // Windows still waiting for the idle call are destroyed now, while the members they point back
  // to exist.
  closed_.clear();
}

// Hidden windows are listed too, also those whose page is not ready to show yet. The pointers are
// borrowed and end with their window.
std::vector<GtkWindow*> PageWindows::Windows() const {
  std::vector<GtkWindow*> list;
  for (const auto& window : windows_) list.push_back(GTK_WINDOW(window->window.get()));
  return list;
}

// A window that was closed but not yet destroyed has left windows_, so the answer for it is null.
WebKitWebView* PageWindows::PageOf(GtkWindow* window) const {
  for (const auto& each : windows_)
    if (GTK_WINDOW(each->window.get()) == window) return each->page;
  return nullptr;
}

void PageWindows::Hide() {
  away_ = true;
  for (const auto& window : windows_) {
    // Silent as the owner's page is.
    webkit_web_view_set_is_muted(window->page, TRUE);
    if (gtk_widget_get_visible(window->window.get())) {
      // Marked only if it was visible: a window whose page is not ready yet must not be shown by
      // Show before it has been placed. A second Hide leaves earlier marks as they are.
      window->awayWithOwner = true;
      gtk_widget_hide(window->window.get());
    }
  }
}

void PageWindows::Show() {
  away_ = false;
  for (const auto& window : windows_) {
    webkit_web_view_set_is_muted(window->page, FALSE);
    // The mark is taken and cleared in one step, so a second Show without a Hide between does
    // nothing to the window.
    if (std::exchange(window->awayWithOwner, false)) gtk_widget_show(window->window.get());
  }
}

void PageWindows::CloseAll() {
  // Taken out of the list first: a page's unload may open or close another window meanwhile.
  std::vector<std::unique_ptr<Window>> closing;
  closing.swap(windows_);
  closing.clear();
}

// Returns the view the engine is to load the address into; null means that the page gets no
// window. The address is not loaded here, as the engine does that itself in the view it gets back.
GtkWidget* PageWindows::Open(WebKitWebView* opener, const std::string& address) {
  // Asked before the host is judged: an address the owner takes must open neither a window nor the
  // browser.
  if (claim_ && claim_(address)) return nullptr;
  switch (NewWindowTargetFor(address)) {
    case core::NewWindowTarget::DefaultBrowser:
      OpenInDefaultBrowser(address);
      return nullptr;
    case core::NewWindowTarget::Refuse: {
      // The scheme only: the rest of an address may carry what a log should not keep.
      const char* scheme = g_uri_peek_scheme(address.c_str());
      g_message("A page asked for a window with a refused address (%s)", scheme ? scheme : "no scheme");
      return nullptr;
    }
    case core::NewWindowTarget::ProgramWindow:
      break;
  }
  auto window = std::make_unique<Window>();
  window->windows = this;
  window->window = AdoptWidget(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* shell = GTK_WINDOW(window->window.get());
  gtk_window_set_title(shell, core::texts::kProgramName.utf8);
  gtk_window_set_transient_for(shell, owner_);
  // The opener's process and session, so that window.opener reaches the page that opened it. It shares
  // the opener's content manager, settings and policies as well: the game page's bridge reaches the
  // portal's pages here too (the same hosts it trusts there), its sound plays without a click.
  window->page = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
  gtk_container_add(GTK_CONTAINER(shell), GTK_WIDGET(window->page));
  // Only the view is shown here. The window around it stays hidden until "ready-to-show", when the
  // size the page asked for is known.
  gtk_widget_show(GTK_WIDGET(window->page));
  // Remains valid after the unique_ptr is moved into windows_ below, since only the pointer moves.
  Window* raw = window.get();
  window->signals.push_back(Connect(window->page, "ready-to-show", G_CALLBACK(OnReadyToShow), raw));
  window->signals.push_back(Connect(window->page, "close", G_CALLBACK(OnClose), raw));
  window->signals.push_back(Connect(window->page, "notify::title", G_CALLBACK(OnTitle), raw));
  window->signals.push_back(Connect(shell, "delete-event", G_CALLBACK(OnDelete), raw));
  ConnectPage(window->page, raw);
  // Connected without a handle to disconnect it: the handler gets no data and so depends on
  // nothing that could end before the view.
  g_signal_connect(window->page, "load-failed", G_CALLBACK(ShowLoadFailure), nullptr);
  window->comeback = std::make_unique<PageComeback>(window->page, "opened", [view = window->page] {
    const char* uri = webkit_web_view_get_uri(view);
    return std::string(uri ? uri : "about:blank");
  });
  if (away_) webkit_web_view_set_is_muted(window->page, TRUE);
  windows_.push_back(std::move(window));
  return GTK_WIDGET(raw->page);
}

void PageWindows::ConnectPage(WebKitWebView* view, Window* window) {
  // Its own windows belong to the same owner; its navigations follow the owner's rule.
  window->signals.push_back(Connect(view, "create", G_CALLBACK(OnCreate), this));
  // OnDecidePolicy calls claim_ without testing it, and calling an empty std::function throws;
  // hence the signal is connected only where there is a rule.
  if (claim_) window->signals.push_back(Connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this));
}

// Takes only the width and height from the page's request; the position it asked for is ignored.
// The work area is that of the owner's monitor.
void PageWindows::Place(Window& window) {
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(window.page), &asked);
  const core::Bounds place =
      core::PageWindowPlacement(MonitorWorkArea(GTK_WIDGET(owner_)), asked.width, asked.height);
  GtkWindow* shell = GTK_WINDOW(window.window.get());
  gtk_window_set_default_size(shell, place.width, place.height);
  gtk_window_resize(shell, place.width, place.height);
  gtk_window_move(shell, place.left, place.top);
}

// Hides the window at once but destroys it later, from the main loop: the calling handler still
// runs on the view and on this struct.
void PageWindows::Close(Window* window) {
  const auto it =
      std::find_if(windows_.begin(), windows_.end(),
                   [window](const std::unique_ptr<Window>& each) { return each.get() == window; });
  // Not in the list means already closed, or being destroyed by CloseAll; a second request then
  // does nothing.
  if (it == windows_.end()) return;
  gtk_widget_hide(window->window.get());
  // Asked from the window's own signal: destroyed once it has returned.
  closed_.push_back(std::move(*it));
  windows_.erase(it);
  // One idle call serves all windows closed before it runs: two closes in a row leave two entries
  // in closed_ and one source.
  if (!sweep_)
    sweep_.reset(g_idle_add(
        [](gpointer self) noexcept {
          auto* windows = static_cast<PageWindows*>(self);
          // The id is given up before the windows go, since returning G_SOURCE_REMOVE ends the
          // source. A later Close finds sweep_ empty and schedules a new call.
          windows->sweep_.release();
          windows->closed_.clear();
          return G_SOURCE_REMOVE;
        },
        this));
}

GtkWidget* PageWindows::OnCreate(WebKitWebView* opener, WebKitNavigationAction* action,
                                 gpointer self) noexcept {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri ? uri : "";
  // Stays null unless Open returns a view, so the engine makes no window in the other cases.
  GtkWidget* made = nullptr;
  RunGuarded([&] { made = static_cast<PageWindows*>(self)->Open(opener, address); });
  return made;
}

// FALSE leaves the decision to the engine; TRUE says it was made here, which needs the ignore call
// first, or the page would load here as well.
gboolean PageWindows::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) noexcept {
  // New windows come through "create" and are claimed in Open; responses are no navigations of
  // their own.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri) return FALSE;
  bool claimed = false;
  const std::string address = uri;
  RunGuarded([&] { claimed = static_cast<PageWindows*>(self)->claim_(address); });
  if (!claimed) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void PageWindows::OnReadyToShow(WebKitWebView*, gpointer data) noexcept {
  auto* window = static_cast<Window*>(data);
  RunGuarded([window] {
    window->windows->Place(*window);
    // Ready while the owner is in the tray: placed but not shown, and marked so that the next Show
    // brings it up.
    if (window->windows->away_)
      window->awayWithOwner = true;
    else
      gtk_window_present(GTK_WINDOW(window->window.get()));
  });
}

void PageWindows::OnClose(WebKitWebView*, gpointer data) noexcept {
  auto* window = static_cast<Window*>(data);
  window->windows->Close(window);
}

// A missing or empty title gives the program's name, so the window never has a blank caption.
void PageWindows::OnTitle(GObject*, GParamSpec*, gpointer data) noexcept {
  auto* window = static_cast<Window*>(data);
  const char* title = webkit_web_view_get_title(window->page);
  gtk_window_set_title(GTK_WINDOW(window->window.get()),
                       title && *title ? title : core::texts::kProgramName.utf8);
}

gboolean PageWindows::OnDelete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  // Closed by the player (the window's close button, Alt+F4): as by its page.
  auto* window = static_cast<Window*>(data);
  window->windows->Close(window);
  // TRUE keeps GTK from destroying the widget itself; the idle call does that together with the
  // rest of the struct.
  return TRUE;
}

}  // namespace sljy::gtk
