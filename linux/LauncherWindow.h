// The launcher window: the portal's mini home page in a skinned, undecorated 1200x700 window with
// picture buttons; the play page is never opened here but handed to the game window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "linux/Owners.h"
#include "linux/PageComeback.h"
#include "linux/PageWindows.h"
#include "linux/PictureButton.h"
#include "linux/Peers.h"

namespace sljy::gtk {

class LauncherWindow {
 public:
  explicit LauncherWindow(const ShellPeers& peers);
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;

  GtkWindow* Window() const { return GTK_WINDOW(window_.get()); }
  WebKitWebView* Browser() const { return browser_; }
  void Show();
  void Hide();
  void GoHome();
  // Once the game window has the game: the hidden page's web process ends, its memory given back,
  // and the home page loads again when the launcher shows. Not while a window of its page is open,
  // which shares that process. The cookies and the cache are the context's and stay.
  void RestPage();
  bool PageResting() const { return resting_; }

  // Commands of the buttons.
  void QuitCommand();
  void ClearCacheCommand();
  void Minimise();

  // The density the window is laid out at: 96 where it fits its monitor's work area, less where not.
  int LayoutDpi() const { return dpi_; }

  // The buttons by their pictures' names, for tests.
  PictureButton* Button(const char* plainPicture) const;
  // The windows the launcher's page has opened.
  const PageWindows& OpenedWindows() const { return *pageWindows_; }

 private:
  void AddButton(const art::Picture& plain, const art::Picture& highlighted, std::function<void()> onClick);
  void UpdateShape();
  void PaintSkin(cairo_t* cr) const;
  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer) noexcept;
  static gboolean OnPress(GtkWidget*, GdkEventButton*, gpointer) noexcept;
  static void OnScreenChanged(GtkWidget*, GdkScreen*, gpointer) noexcept;
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer) noexcept;
  static void OnTitle(GObject*, GParamSpec*, gpointer) noexcept;
  bool HandOffPlayAddress(const std::string& address);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) noexcept;

  ShellPeers peers_;
  // Made before any widget, as the picture may throw.
  CairoSurfacePtr skin_;
  int dpi_;
  WidgetPtr window_;
  GtkFixed* fixed_;         // the window's
  WebKitWebView* browser_;  // the window's
  std::vector<std::pair<const char*, std::unique_ptr<PictureButton>>> buttons_;
  std::unique_ptr<PageComeback> comeback_;
  std::unique_ptr<PageWindows> pageWindows_;
  bool resting_ = false;
  SourceId restSoon_;
  // Last, so disconnected first: no handler runs while the window is taken apart.
  std::vector<SignalConnection> signals_;
};

}  // namespace sljy::gtk
