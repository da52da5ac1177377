#include "linux/LauncherWindow.h"

#include "core/Dpi.h"
#include "core/Texts.h"

#include "linux/Art.h"
#include "linux/Dialogs.h"
#include "linux/PortalLinks.h"
#include "linux/WindowFront.h"

namespace sljy::gtk {

namespace {

constexpr int kWidth = art::LauncherSize.width;
constexpr int kHeight = art::LauncherSize.height;

// The launcher page's margins are zero, whatever the page says.
constexpr char kNoMarginSheet[] = "body { margin: 0 !important; }";

// Per-pixel alpha needs a compositor and an RGBA visual; without one the skin's transparent pixels
// are cut away by the window's shape instead.
bool UseRgbaVisual(GtkWidget* window) {
  GdkScreen* screen = gtk_widget_get_screen(window);
  GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
  if (!visual || !gdk_screen_is_composited(screen)) {
    gtk_widget_set_visual(window, nullptr);
    return false;
  }
  gtk_widget_set_visual(window, visual);
  return true;
}

// The density the launcher is laid out at: 96 DPI where its 1200x700 fits the monitor's work area,
// else the highest at which it does, aspect kept, as the Windows build lays it out on a small screen.
// In the desktop's own units: a scaled screen (GDK_SCALE) has a work area of its size over the scale.
int FittingDpi() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return core::kDesignDpi;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return core::kDesignDpi;
  return core::FitDpi(kWidth, kHeight, core::kDesignDpi, area.width, area.height);
}

core::ScaledBounds Scaled(const core::ScaledBounds& units, int dpi) { return core::ScaleBounds(units, dpi); }

}  // namespace

LauncherWindow::LauncherWindow(const ShellPeers& peers)
    : peers_(peers),
      skin_(LoadPicture(art::LauncherSkin.file)),
      dpi_(FittingDpi()),
      window_(AdoptWidget(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      fixed_(GTK_FIXED(gtk_fixed_new())),
      browser_(nullptr) {
  GtkWidget* window = window_.get();
  gtk_window_set_title(GTK_WINDOW(window), core::texts::kProgramName.utf8);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(window, core::ScaleToDpi(kWidth, dpi_), core::ScaleToDpi(kHeight, dpi_));
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
  signals_.push_back(Connect(window, "draw", G_CALLBACK(OnDraw), this));
  signals_.push_back(Connect(window, "button-press-event", G_CALLBACK(OnPress), this));
  signals_.push_back(Connect(window, "screen-changed", G_CALLBACK(OnScreenChanged), this));
  signals_.push_back(Connect(window, "delete-event", G_CALLBACK(OnDelete), this));
  UseRgbaVisual(window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(fixed_));

  AddButton(art::GameSiteButton, art::GameSiteButtonLit, [] { OpenInDefaultBrowser(Portal().gameSite); });
  AddButton(art::QuitButton, art::QuitButtonLit, [this] { QuitCommand(); });
  AddButton(art::MinimiseButton, art::MinimiseButtonLit, [this] { Minimise(); });
  AddButton(art::PaymentButton, art::PaymentButtonLit, [] { OpenInDefaultBrowser(Portal().payment); });
  AddButton(art::ServiceButton, art::ServiceButtonLit, [] { OpenInDefaultBrowser(Portal().service); });
  AddButton(art::HomeButton, art::HomeButtonLit, [this] { GoHome(); });
  AddButton(art::ClearCacheButton, art::ClearCacheButtonLit, [this] { ClearCacheCommand(); });
  AddButton(art::CommunityButton, art::CommunityButtonLit, [] { OpenInDefaultBrowser(Portal().community); });

  const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  std::unique_ptr<WebKitUserStyleSheet, Releaser<webkit_user_style_sheet_unref>> sheet(
      webkit_user_style_sheet_new(kNoMarginSheet, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
  webkit_user_content_manager_add_style_sheet(content.get(), sheet.get());
  // The launcher is a skinned window of fixed size: its page may not take the screen. Without the page's
  // full-screen interface, its requests are refused as they are made; a handler of the view's
  // enter-fullscreen could only keep the window from following the page.
  const GObjectPtr<WebKitSettings> settings(
      webkit_settings_new_with_settings("enable-fullscreen", FALSE, nullptr));
  browser_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", peers_.program.Context(),
                                          "user-content-manager", content.get(), "settings", settings.get(),
                                          nullptr));
  const core::ScaledBounds page = Scaled(art::LauncherPage, dpi_);
  gtk_widget_set_size_request(GTK_WIDGET(browser_), page.width, page.height);
  // The page scales with the window, as the Windows build's control scales with the DPI it is laid out at.
  if (dpi_ != core::kDesignDpi)
    webkit_web_view_set_zoom_level(browser_, dpi_ / static_cast<double>(core::kDesignDpi));
  signals_.push_back(Connect(browser_, "decide-policy", G_CALLBACK(OnDecidePolicy), this));
  signals_.push_back(Connect(browser_, "notify::title", G_CALLBACK(OnTitle), this));
  g_signal_connect(browser_, "load-failed", G_CALLBACK(ShowLoadFailure), nullptr);
  // The play page, asked for in a window of its own, goes to the game window all the same.
  pageWindows_ = std::make_unique<PageWindows>(
      Window(), browser_, [this](const std::string& address) { return HandOffPlayAddress(address); });
  comeback_ = std::make_unique<PageComeback>(browser_, "launcher", [] { return Portal().home; });
  gtk_fixed_put(fixed_, GTK_WIDGET(browser_), page.left, page.top);
  gtk_widget_show_all(GTK_WIDGET(fixed_));
  UpdateShape();
  GoHome();
}

void LauncherWindow::AddButton(const art::Picture& plain, const art::Picture& highlighted,
                               std::function<void()> onClick) {
  const core::ScaledBounds place = Scaled(plain.place, dpi_);
  buttons_.emplace_back(
      plain.file, std::make_unique<PictureButton>(fixed_, plain.file, highlighted.file, place.left, place.top,
                                                  place.width, place.height, std::move(onClick)));
}

PictureButton* LauncherWindow::Button(const char* plainPicture) const {
  for (const auto& [name, button] : buttons_)
    if (std::string_view(name) == plainPicture) return button.get();
  return nullptr;
}

void LauncherWindow::Show() {
  if (resting_) GoHome();
  gtk_widget_show(window_.get());
  gtk_window_present(Window());  // also out of the taskbar when minimised
}

void LauncherWindow::Hide() { gtk_widget_hide(window_.get()); }

void LauncherWindow::GoHome() {
  // A page asked for is wanted: no rest that was still to come.
  restSoon_.reset();
  resting_ = false;
  webkit_web_view_load_uri(browser_, Portal().home.c_str());
}

void LauncherWindow::RestPage() {
  // From the main loop: the hand-off may come from inside the page's own navigation.
  restSoon_.reset(g_idle_add(
      [](gpointer self) noexcept -> gboolean {
        auto* launcher = static_cast<LauncherWindow*>(self);
        launcher->restSoon_.release();
        RunGuarded([launcher] {
          if (gtk_widget_get_visible(launcher->window_.get()) || !launcher->pageWindows_->Windows().empty() ||
              launcher->resting_)
            return;
          launcher->resting_ = true;
          launcher->comeback_->EndProcess([launcher] { return !launcher->resting_; });
        });
        return G_SOURCE_REMOVE;
      },
      this));
}

void LauncherWindow::QuitCommand() {
  if (!Confirmed(core::texts::kConfirmQuit.utf8)) return;
  Hide();
  peers_.program.Quit();
}

void LauncherWindow::ClearCacheCommand() {
  if (Confirmed(core::texts::kConfirmPurge.utf8)) peers_.program.Purge();
}

void LauncherWindow::Minimise() { MinimiseWindow(Window()); }

void LauncherWindow::UpdateShape() {
  // With per-pixel alpha the compositor blends; without, the fully transparent pixels are cut out of
  // the window so that they neither show nor take the mouse. The browser and the buttons always stay.
  // The skin's alpha at the size it is drawn.
  const CairoSurfacePtr drawn(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, core::ScaleToDpi(kWidth, dpi_),
                                                         core::ScaleToDpi(kHeight, dpi_)));
  {
    cairo_t* cr = cairo_create(drawn.get());
    PaintSkin(cr);
    cairo_destroy(cr);
  }
  CairoRegionPtr region(gdk_cairo_region_create_from_surface(drawn.get()));
  const core::ScaledBounds scaledPage = Scaled(art::LauncherPage, dpi_);
  const cairo_rectangle_int_t page{scaledPage.left, scaledPage.top, scaledPage.width, scaledPage.height};
  cairo_region_union_rectangle(region.get(), &page);
  for (const auto& [name, button] : buttons_) {
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(button->Widget(), &width, &height);
    int x = 0;
    int y = 0;
    gtk_container_child_get(GTK_CONTAINER(fixed_), button->Widget(), "x", &x, "y", &y, nullptr);
    const cairo_rectangle_int_t rect{x, y, width, height};
    cairo_region_union_rectangle(region.get(), &rect);
  }
  GtkWidget* window = window_.get();
  gtk_widget_input_shape_combine_region(window, region.get());
  if (gtk_widget_get_visual(window) == gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
    gtk_widget_shape_combine_region(window, nullptr);
  else
    gtk_widget_shape_combine_region(window, region.get());
}

void LauncherWindow::PaintSkin(cairo_t* cr) const {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  const double scale = dpi_ / static_cast<double>(core::kDesignDpi);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, skin_.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

gboolean LauncherWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) noexcept {
  static_cast<LauncherWindow*>(self)->PaintSkin(cr);
  return FALSE;  // the page and the buttons draw on top
}

gboolean LauncherWindow::OnPress(GtkWidget*, GdkEventButton* event, gpointer self) noexcept {
  // The skin is the drag handle.
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY)
    gtk_window_begin_move_drag(static_cast<LauncherWindow*>(self)->Window(), static_cast<int>(event->button),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time);
  return TRUE;
}

void LauncherWindow::OnScreenChanged(GtkWidget* widget, GdkScreen*, gpointer self) noexcept {
  UseRgbaVisual(widget);
  static_cast<LauncherWindow*>(self)->UpdateShape();
}

gboolean LauncherWindow::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) noexcept {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || !IsPlayAddress(uri)) return FALSE;
  // The play page never opens here: it goes to the game window.
  webkit_policy_decision_ignore(decision);
  const std::string address = uri;
  auto* launcher = static_cast<LauncherWindow*>(self);
  RunGuarded([launcher, &address] { launcher->HandOffPlayAddress(address); });
  return TRUE;
}

bool LauncherWindow::HandOffPlayAddress(const std::string& address) {
  if (!IsPlayAddress(address)) return false;
  peers_.program.HandOff(address);
  return true;
}

void LauncherWindow::OnTitle(GObject*, GParamSpec*, gpointer self) noexcept {
  auto* launcher = static_cast<LauncherWindow*>(self);
  if (const char* title = webkit_web_view_get_title(launcher->browser_))
    launcher->peers_.game.SetTitleText(title);
}

gboolean LauncherWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) noexcept {
  // Closed by the desktop: the same as the close button after OK.
  static_cast<LauncherWindow*>(self)->peers_.program.Quit();
  return TRUE;
}

}  // namespace sljy::gtk
