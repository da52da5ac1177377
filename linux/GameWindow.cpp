#include "linux/GameWindow.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <utility>

#include "core/GameModes.h"
#include "core/Placement.h"
#include "core/Texts.h"
#include "linux/Art.h"
#include "linux/Desktop.h"
#include "linux/Dialogs.h"
#include "linux/GameDesktop.h"
#include "linux/GamePage.h"
#include "linux/GameTitleBar.h"
#include "linux/PortalLinks.h"
#include "linux/WindowFront.h"

namespace sljy::gtk {

namespace {

constexpr int kTitleBarHeight = art::TitleBar.height;
constexpr int kNormalWidth = art::GameNormalSize.width;
constexpr int kNormalHeight = art::GameNormalSize.height;
// How long the window is to stay where the desktop put it back from full screen before it is looked at.
constexpr guint kPlaceSettledMs = 250;

}  // namespace

GameWindow::GameWindow(const ShellPeers& peers)
    : peers_(peers),
      pageContent_(GamePageContent([this] { HideCloseButton(); }, [this] { ShowCloseButton(); })),
      titleBarPicture_(LoadPicture(art::TitleBarBackground.file)),
      window_(AdoptWidget(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      titleBar_(gtk_event_box_new()),
      bar_(NewTitleBarFixed()),
      titleLabel_(gtk_label_new("    ")),
      browser_(nullptr) {
  GtkWidget* window = window_.get();
  gtk_window_set_title(GTK_WINDOW(window), core::texts::kProgramName.utf8);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), art::GameSize.width, art::GameSize.height);
  gtk_widget_add_events(window, GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK);
  signals_.push_back(Connect(window, "key-press-event", G_CALLBACK(OnKey), this));
  signals_.push_back(Connect(window, "configure-event", G_CALLBACK(OnConfigure), this));
  signals_.push_back(Connect(window, "delete-event", G_CALLBACK(OnDelete), this));
  signals_.push_back(Connect(window, "window-state-event", G_CALLBACK(OnWindowState), this));

  UseTitleBarStyle();

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_set_size_request(titleBar_, -1, kTitleBarHeight);
  gtk_widget_set_app_paintable(titleBar_, TRUE);
  gtk_widget_add_events(titleBar_, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
  signals_.push_back(Connect(titleBar_, "draw", G_CALLBACK(OnTitleBarDraw), this));
  signals_.push_back(Connect(titleBar_, "button-press-event", G_CALLBACK(OnTitleBarPress), this));
  signals_.push_back(Connect(titleBar_, "motion-notify-event", G_CALLBACK(OnTitleBarMotion), this));
  signals_.push_back(Connect(titleBar_, "leave-notify-event", G_CALLBACK(OnTitleBarMotion), this));
  gtk_container_add(GTK_CONTAINER(titleBar_), GTK_WIDGET(bar_));
  gtk_box_pack_start(GTK_BOX(box), titleBar_, FALSE, FALSE, 0);

  GtkWidget* icon = NewTitleBarIcon();
  gtk_fixed_put(bar_, icon, art::Emblem.place.left, art::Emblem.place.top);
  gtk_widget_set_name(titleLabel_, "TitleLabel");
  gtk_fixed_put(bar_, titleLabel_, art::TitleLabel.left, art::TitleLabel.top);
  GtkWidget* bar = gtk_event_box_new();
  gtk_widget_set_name(bar, "TitleSeparator");
  gtk_widget_set_size_request(bar, art::TitleSeparator.width, art::TitleSeparator.height);
  gtk_fixed_put(bar_, bar, art::TitleSeparator.left, art::TitleSeparator.top);

  auto command = [this](void (GameWindow::*method)()) { return [this, method] { (this->*method)(); }; };
  pay_ = std::make_unique<PictureButton>(bar_, art::BarPaymentButton, art::BarPaymentButtonLit,
                                         [] { OpenInDefaultBrowser(Portal().payment); });
  community_ = std::make_unique<PictureButton>(bar_, art::BarCommunityButton, art::BarCommunityButtonLit,
                                               [] { OpenInDefaultBrowser(Portal().community); });
  service_ = std::make_unique<PictureButton>(bar_, art::BarServiceButton, art::BarServiceButtonLit,
                                             [] { OpenInDefaultBrowser(Portal().service); });
  clear_ = std::make_unique<PictureButton>(bar_, art::BarClearCacheButton, art::BarClearCacheButtonLit,
                                           command(&GameWindow::ClearCache));
  refresh_ = std::make_unique<PictureButton>(bar_, art::BarRefreshButton, art::BarRefreshButtonLit,
                                             command(&GameWindow::Refresh));
  bossKey_ = std::make_unique<PictureButton>(bar_, art::BarBossKeyButton, art::BarBossKeyButtonLit,
                                             command(&GameWindow::BossKey));
  minimise_ = std::make_unique<PictureButton>(bar_, art::BarMinimiseButton, art::BarMinimiseButtonLit,
                                              command(&GameWindow::Minimise));
  toggle_ = std::make_unique<PictureButton>(bar_, art::BarNormalButton, art::BarNormalButtonLit,
                                            command(&GameWindow::ToggleNormalFull));
  close_ = std::make_unique<PictureButton>(bar_, art::BarCloseButton, art::BarCloseButtonLit,
                                           command(&GameWindow::CloseGame));

  // The game's music starts as its page loads, as in the Windows build's control; the engine's own rule
  // would wait for a click.
  const GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  browser_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", peers_.program.Context(),
                                          "user-content-manager", pageContent_.get(), "website-policies",
                                          policies.get(), nullptr));
  signals_.push_back(Connect(browser_, "notify::title", G_CALLBACK(OnTitle), this));
  signals_.push_back(Connect(browser_, "enter-fullscreen", G_CALLBACK(OnEnterFullScreen), this));
  signals_.push_back(Connect(browser_, "leave-fullscreen", G_CALLBACK(OnLeaveFullScreen), this));
  g_signal_connect(browser_, "load-failed", G_CALLBACK(ShowLoadFailure), nullptr);
  KeepFromScrolling(browser_);
  comeback_ = std::make_unique<PageComeback>(browser_, "game", [view = browser_] {
    const char* address = webkit_web_view_get_uri(view);
    return std::string(address ? address : "about:blank");
  });
  pageWindows_ = std::make_unique<PageWindows>(Window(), browser_);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(browser_), TRUE, TRUE, 0);
  gtk_widget_show_all(box);

  const core::Rect area = MonitorWorkArea(window);
  normalLeft_ = core::CentredOffset(area.right - area.left, art::GameSize.width);
  normalTop_ = core::CentredOffset(area.bottom - area.top, art::GameSize.height);
  Place(normalLeft_, normalTop_, art::GameSize.width, art::GameSize.height);
  // A new view is blank already; loading about:blank would start a web process for nothing.
  LayoutTitleBar();
}

void GameWindow::Show() {
  gtk_widget_show(window_.get());
  gtk_window_present(Window());
}

void GameWindow::Hide() { gtk_widget_hide(window_.get()); }

bool GameWindow::Visible() const { return gtk_widget_get_visible(window_.get()); }

void GameWindow::Navigate(const std::string& address) { webkit_web_view_load_uri(browser_, address.c_str()); }

void GameWindow::Place(int left, int top, int width, int height) {
  gtk_window_move(Window(), left, top);
  gtk_window_resize(Window(), width, height);
  width_ = width;
  LayoutTitleBar();
}

void GameWindow::WorkAreaPlacement() {
  if (!(windowState_ & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)))
    gtk_window_get_position(Window(), &normalLeft_, &normalTop_);
  // Full size is the desktop's maximised state: over the work area with the panels kept, wherever the
  // desktop puts its panels.
  if (DesktopSizesWindows(window_.get())) return gtk_window_maximize(Window());
  // The work area is the monitor's own: no taskbar window to take the height from.
  const core::Bounds full = core::WorkAreaPlacement(MonitorWorkArea(window_.get()), nullptr);
  Place(full.left, full.top, full.width, full.height);
}

void GameWindow::ToggleNormalFull() {
  const core::ModeChange change = core::ToggleNormalFull({fullMode_, titleBarShown_});
  placeBeforeFullScreen_.reset();
  if (change.placing == core::Placing::NormalPlace) {
    gtk_window_unmaximize(Window());
    Place(normalLeft_, normalTop_, kNormalWidth, kNormalHeight);
    toggle_->SetFaces(art::BarFullButton.file, art::BarFullButtonLit.file);
  } else {
    WorkAreaPlacement();
    toggle_->SetFaces(art::BarNormalButton.file, art::BarNormalButtonLit.file);
  }
  fullMode_ = change.next.full;
}

void GameWindow::ToggleFullScreen() {
  // The page's own full screen is left as by Esc: the engine ends it, and the window follows
  // (LeavePageFullScreen). In the program's script world, where no script of the page's stands in.
  if (pageFullScreen_)
    return webkit_web_view_evaluate_javascript(browser_, "document.exitFullscreen(); 0", -1, kShellWorld,
                                               nullptr, nullptr, nullptr, nullptr);
  SwitchFullScreen();
}

void GameWindow::SwitchFullScreen() {
  const core::ModeChange change = core::ToggleFullScreen({fullMode_, titleBarShown_});
  titleBarShown_ = change.next.titleBar;
  if (titleBarShown_)
    gtk_widget_show(titleBar_);
  else
    gtk_widget_hide(titleBar_);
  if (DesktopSizesWindows(window_.get())) {
    // Full screen is the desktop's own: above the panels, the whole monitor. Back from it, the window is
    // at full size.
    if (!titleBarShown_) {
      if (!(windowState_ & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)))
        gtk_window_get_position(Window(), &normalLeft_, &normalTop_);
      placeBeforeFullScreen_.reset();
      placeCheck_.reset();
      // Only X11 tells where a window is.
      GdkWindow* surface = gtk_widget_get_window(window_.get());
      if (surface && GDK_IS_X11_WINDOW(surface) && (windowState_ & GDK_WINDOW_STATE_MAXIMIZED) &&
          !(windowState_ & GDK_WINDOW_STATE_FULLSCREEN)) {
        GdkPoint origin{};
        gdk_window_get_origin(surface, &origin.x, &origin.y);
        placeBeforeFullScreen_ = origin;
      }
      gtk_window_fullscreen(Window());
    } else {
      gtk_window_unfullscreen(Window());
      if (change.next.full) gtk_window_maximize(Window());
    }
  } else if (change.placing == core::Placing::WorkArea) {
    WorkAreaPlacement();
  }
  fullMode_ = change.next.full;
}

void GameWindow::EnterPageFullScreen() {
  pageFullScreen_ = true;
  titleBarBeforePage_ = titleBarShown_;
  if (titleBarShown_) SwitchFullScreen();
}

void GameWindow::LeavePageFullScreen() {
  if (!std::exchange(pageFullScreen_, false)) return;
  if (titleBarBeforePage_) {
    if (!titleBarShown_) SwitchFullScreen();
  } else if (DesktopSizesWindows(window_.get())) {
    // The engine takes the window out of the desktop's full screen as the page leaves its own; F11's
    // stays as it was.
    gtk_window_fullscreen(Window());
  }
}

void GameWindow::HideCloseButton() {
  closeHidden_ = true;
  close_->SetVisible(false);
  LayoutTitleBar();
}

void GameWindow::ShowCloseButton() {
  closeHidden_ = false;
  // The Windows build waits for the next hover reset; the player should not have to move the mouse.
  close_->SetVisible(true);
  LayoutTitleBar();
}

bool GameWindow::CloseButtonShown() const { return close_->Visible(); }

void GameWindow::SetTitleText(const char* title) { gtk_label_set_text(GTK_LABEL(titleLabel_), title); }

std::string GameWindow::TitleText() const { return gtk_label_get_text(GTK_LABEL(titleLabel_)); }

void GameWindow::LayoutTitleBar() {
  const core::TitleBarLefts lefts =
      core::LayOutTitleBar(width_, core::TitleBarWidths{}, closeHidden_, closeLeft_);
  closeLeft_ = lefts.close;
  paymentLeft_ = lefts.payment;
  close_->Move(lefts.close, art::BarCloseButton.place.top);
  toggle_->Move(lefts.toggle, art::BarNormalButton.place.top);
  minimise_->Move(lefts.minimise, art::BarMinimiseButton.place.top);
  bossKey_->Move(lefts.bossKey, art::BarBossKeyButton.place.top);
  refresh_->Move(lefts.refresh, art::BarRefreshButton.place.top);
  clear_->Move(lefts.clearCache, art::BarClearCacheButton.place.top);
  service_->Move(lefts.service, art::BarServiceButton.place.top);
  community_->Move(lefts.community, art::BarCommunityButton.place.top);
  pay_->Move(lefts.payment, art::BarPaymentButton.place.top);
}

void GameWindow::ResetHoverImages() {
  toggle_->SetFaces(fullMode_ ? art::BarNormalButton.file : art::BarFullButton.file,
                    fullMode_ ? art::BarNormalButtonLit.file : art::BarFullButtonLit.file);
  for (PictureButton* button : {pay_.get(), community_.get(), service_.get(), clear_.get(), refresh_.get(),
                                bossKey_.get(), minimise_.get(), toggle_.get(), close_.get()})
    button->Reset();
}

void GameWindow::BossKey() {
  if (peers_.tray.FindHost() == TrayHost::Absent) return MinimiseForBossKey();
  // Hidden, the view tells the page so: its animation frames stop and its timers slow down. The sound
  // has no such rule; a game hidden from view is silent too.
  Hide();
  webkit_web_view_set_is_muted(browser_, TRUE);
  pageWindows_->Hide();
  peers_.tray.Add();
}

void GameWindow::MinimiseForBossKey() {
  bossMinimised_ = true;
  webkit_web_view_set_is_muted(browser_, TRUE);
  pageWindows_->Hide();
  // Iconified before it maps when it comes back from the tray: it never flashes on the screen. Where
  // the desktop will not minimise it, it is hidden; another start brings it back.
  MinimiseWindow(Window(), true);
  gtk_widget_show(window_.get());
}

void GameWindow::TrayUnseen() {
  peers_.tray.Remove();
  MinimiseForBossKey();
}

void GameWindow::RestoreFromTray() {
  bossMinimised_ = false;
  webkit_web_view_set_is_muted(browser_, FALSE);
  UnminimiseWindow(Window());
  Show();
  pageWindows_->Show();
  peers_.tray.Remove();
  LayoutTitleBar();
}

bool GameWindow::OnScreen() const {
  if (!Visible() || bossMinimised_) return false;
  GdkWindow* surface = gtk_widget_get_window(window_.get());
  return !surface || !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
}

void GameWindow::BossKeyToggle() { core::PressBossKey(*this); }

void GameWindow::Refresh() {
  if (Confirmed(core::texts::kConfirmRefresh)) webkit_web_view_reload(browser_);
}

void GameWindow::ClearCache() {
  if (Confirmed(core::texts::kConfirmClearCache)) peers_.program.Purge();
}

void GameWindow::EnableAutoRun() {
  ShowMessage(WriteAutostartEntry(peers_.program.Paths()) ? core::texts::kAutoRunOn.utf8
                                                          : core::texts::kAutoRunFailed.utf8);
}

void GameWindow::CloseGame() { core::LeaveGame(*this); }

bool GameWindow::Confirmed(const core::Text& question) { return gtk::Confirmed(question.utf8); }

void GameWindow::EndGamePage() {
  // The windows the game opened end with it.
  pageWindows_->CloseAll();
  webkit_web_view_load_uri(browser_, "about:blank");
}

void GameWindow::GameEnded() { peers_.program.GameEnded(); }

void GameWindow::ShowLauncherHome() {
  // Home first: a launcher whose page rested loads it once.
  peers_.launcher.GoHome();
  peers_.launcher.Show();
}

void GameWindow::Minimise() { MinimiseWindow(Window()); }

gboolean GameWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) noexcept {
  auto* window = static_cast<GameWindow*>(self);
  // Window shortcuts where the system-wide keys are not to be had; the grab takes them first otherwise.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return FALSE;
  if (event->keyval == GDK_KEY_F10) {
    RunGuarded([window] { window->BossKeyToggle(); });
    return TRUE;
  }
  if (event->keyval == GDK_KEY_F11) {
    RunGuarded([window] { window->ToggleFullScreen(); });
    return TRUE;
  }
  return FALSE;
}

gboolean GameWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept {
  auto* window = static_cast<GameWindow*>(self);
  window->windowState_ = event->new_window_state;
  if (window->placeBeforeFullScreen_ && (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) &&
      !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN))
    window->CheckPlaceOnceSettled();
  // Brought back by the player from the taskbar rather than by F10: the sound comes back with it.
  if (window->bossMinimised_ && (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
      !(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED)) {
    window->bossMinimised_ = false;
    webkit_web_view_set_is_muted(window->browser_, FALSE);
    window->pageWindows_->Show();
  }
  return FALSE;
}

gboolean GameWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) noexcept {
  auto* window = static_cast<GameWindow*>(self);
  if (event->width != window->width_) {
    window->width_ = event->width;
    window->LayoutTitleBar();
  }
  // Still being placed back from full screen: looked at once the moves have stopped.
  if (window->placeCheck_) window->CheckPlaceOnceSettled();
  return FALSE;
}

void GameWindow::CheckPlaceOnceSettled() {
  placeCheck_.reset(g_timeout_add(
      kPlaceSettledMs,
      [](gpointer self) noexcept -> gboolean {
        auto* window = static_cast<GameWindow*>(self);
        window->placeCheck_.release();
        window->KeepPlaceAfterFullScreen();
        return G_SOURCE_REMOVE;
      },
      this));
}

void GameWindow::KeepPlaceAfterFullScreen() {
  // Back from full screen, a maximised window is where it was. weston's X window manager puts it
  // back its frame's shadow (32 px) up and to the left of that at each round; maximised afresh, it
  // is placed over the work area again. Looked at once, when the desktop has had time to place it:
  // a desktop that keeps it elsewhere is left to do so.
  if (!titleBarShown_ || (windowState_ & GDK_WINDOW_STATE_FULLSCREEN)) return;  // full screen again
  const std::optional<GdkPoint> before = std::exchange(placeBeforeFullScreen_, std::nullopt);
  if (!before || !(windowState_ & GDK_WINDOW_STATE_MAXIMIZED)) return;
  GdkWindow* surface = gtk_widget_get_window(window_.get());
  if (!surface) return;
  GdkPoint origin{};
  gdk_window_get_origin(surface, &origin.x, &origin.y);
  if (origin.x == before->x && origin.y == before->y) return;
  gtk_window_unmaximize(Window());
  gtk_window_maximize(Window());
}

gboolean GameWindow::OnTitleBarPress(GtkWidget*, GdkEventButton* event, gpointer self) noexcept {
  // Any button on the title bar's background moves the window, as on Windows.
  if (event->type == GDK_BUTTON_PRESS)
    gtk_window_begin_move_drag(static_cast<GameWindow*>(self)->Window(), static_cast<int>(event->button),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time);
  return TRUE;
}

gboolean GameWindow::OnTitleBarDraw(GtkWidget* widget, cairo_t* cr, gpointer self) noexcept {
  PaintTitleBar(cr, static_cast<GameWindow*>(self)->titleBarPicture_.get(),
                gtk_widget_get_allocated_width(widget));
  return FALSE;  // the buttons and labels draw on top
}

gboolean GameWindow::OnTitleBarMotion(GtkWidget*, GdkEvent* event, gpointer self) noexcept {
  if (event->type == GDK_LEAVE_NOTIFY && event->crossing.detail == GDK_NOTIFY_INFERIOR) return FALSE;
  RunGuarded([self] { static_cast<GameWindow*>(self)->ResetHoverImages(); });
  return FALSE;
}

void GameWindow::OnTitle(GObject*, GParamSpec*, gpointer self) noexcept {
  auto* window = static_cast<GameWindow*>(self);
  if (const char* title = webkit_web_view_get_title(window->browser_)) window->SetTitleText(title);
}

gboolean GameWindow::OnEnterFullScreen(WebKitWebView*, gpointer self) noexcept {
  auto* window = static_cast<GameWindow*>(self);
  RunGuarded([window] { window->EnterPageFullScreen(); });
  return FALSE;  // the engine goes on: the page's element fills the view
}

gboolean GameWindow::OnLeaveFullScreen(WebKitWebView*, gpointer self) noexcept {
  auto* window = static_cast<GameWindow*>(self);
  RunGuarded([window] { window->LeavePageFullScreen(); });
  return FALSE;
}

gboolean GameWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) noexcept {
  // Closed by the desktop (Alt+F4, the window list): the program ends, as when the Windows game window
  // closes.
  static_cast<GameWindow*>(self)->peers_.program.Quit();
  return TRUE;
}

}  // namespace sljy::gtk
