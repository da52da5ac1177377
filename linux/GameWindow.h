// The game window: the game's page under a title bar of its own, over the monitor's work area (full),
// 1000x700 (normal) or without the title bar (full screen); the boss key hides it into the tray.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameFlows.h"
#include "linux/Owners.h"
#include "linux/PageComeback.h"
#include "linux/PageWindows.h"
#include "linux/PictureButton.h"
#include "linux/Peers.h"

namespace sljy::gtk {

class GameWindow final : private core::LeaveGameSteps, private core::BossKeySteps {
 public:
  explicit GameWindow(const ShellPeers& peers);
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  GtkWindow* Window() const { return GTK_WINDOW(window_.get()); }
  WebKitWebView* Browser() const { return browser_; }
  void Show();
  void Hide();
  bool Visible() const;
  void Navigate(const std::string& address);

  // Over the monitor's work area; the current place becomes the normal one.
  void WorkAreaPlacement();
  void ToggleNormalFull();
  void ToggleFullScreen();
  bool FullMode() const { return fullMode_; }
  // The desktop's state of the window (maximised, full screen, minimised) as last reported.
  GdkWindowState DesktopState() const { return windowState_; }
  bool TitleBarShown() const { return titleBarShown_; }
  // The page has its own full screen (an element's requestFullscreen()): the window is in its full
  // screen for it, and leaves it with it.
  bool PageFullScreen() const { return pageFullScreen_; }
  // The windows the game page has opened (payment, events).
  const PageWindows& OpenedWindows() const { return *pageWindows_; }

  // The page's script bridge.
  void HideCloseButton();
  void ShowCloseButton();
  bool CloseButtonShown() const;

  void SetTitleText(const char* title);
  std::string TitleText() const;

  // The boss key: into the tray and back. Where no tray host would show the icon the window is
  // minimised instead, so that it never leaves the player without a way back.
  void BossKey();
  void RestoreFromTray();
  // The icon was not taken by any host in time: the game comes back from the tray, minimised.
  void TrayUnseen();
  // Minimised by the boss key (no tray host), until restored.
  bool BossMinimised() const { return bossMinimised_; }
  // F10 from anywhere: the boss key while the window shows, the way back otherwise.
  void BossKeyToggle();

  // Commands of the title bar and the tray menu.
  void Refresh();
  void ClearCache();
  void EnableAutoRun();
  void CloseGame();
  void Minimise();

  // The title bar's buttons by their left edges, for the layout's tests.
  int CloseLeft() const { return closeLeft_; }
  int PaymentLeft() const { return paymentLeft_; }

 private:
  // The steps of leaving the game and of the boss key.
  bool Confirmed(const core::Text& question) override;
  void HideGame() override { Hide(); }
  void EndGamePage() override;
  void GameEnded() override;
  void ShowLauncherHome() override;
  bool GameOnScreen() const override { return OnScreen(); }
  void HideGameToTray() override { BossKey(); }
  void RestoreGameFromTray() override { RestoreFromTray(); }

  void LayoutTitleBar();
  void SwitchFullScreen();
  void EnterPageFullScreen();
  void LeavePageFullScreen();
  void ResetHoverImages();
  void Place(int left, int top, int width, int height);
  void MinimiseForBossKey();
  bool OnScreen() const;
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState*, gpointer) noexcept;
  static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer) noexcept;
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer) noexcept;
  void CheckPlaceOnceSettled();
  void KeepPlaceAfterFullScreen();
  static gboolean OnTitleBarPress(GtkWidget*, GdkEventButton*, gpointer) noexcept;
  static gboolean OnTitleBarDraw(GtkWidget*, cairo_t*, gpointer) noexcept;
  static gboolean OnTitleBarMotion(GtkWidget*, GdkEvent*, gpointer) noexcept;
  static void OnTitle(GObject*, GParamSpec*, gpointer) noexcept;
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) noexcept;
  static gboolean OnEnterFullScreen(WebKitWebView*, gpointer) noexcept;
  static gboolean OnLeaveFullScreen(WebKitWebView*, gpointer) noexcept;

  ShellPeers peers_;
  // The page's bridge and style and the title bar's picture; made first, before any widget, as they may
  // throw.
  GObjectPtr<WebKitUserContentManager> pageContent_;
  CairoSurfacePtr titleBarPicture_;
  WidgetPtr window_;
  // The window's.
  GtkWidget* titleBar_;  // event box: drag handle and background
  GtkFixed* bar_;
  GtkWidget* titleLabel_;
  WebKitWebView* browser_;
  std::unique_ptr<PictureButton> pay_, community_, service_, clear_, refresh_, bossKey_, minimise_, toggle_,
      close_;
  bool fullMode_ = true;
  bool titleBarShown_ = true;
  bool closeHidden_ = false;
  bool bossMinimised_ = false;
  bool pageFullScreen_ = false;
  bool titleBarBeforePage_ = true;  // the title bar before the page went full screen
  GdkWindowState windowState_ = GdkWindowState{};
  int normalLeft_ = 0;
  int normalTop_ = 0;
  // Where the maximised window was as it went full screen, until it is back there.
  std::optional<GdkPoint> placeBeforeFullScreen_;
  SourceId placeCheck_;
  int closeLeft_ = 0;
  int paymentLeft_ = 0;
  int width_ = art::GameSize.width;
  std::unique_ptr<PageComeback> comeback_;
  std::unique_ptr<PageWindows> pageWindows_;
  // Last, so disconnected first: no handler runs while the window is taken apart.
  std::vector<SignalConnection> signals_;
};

}  // namespace sljy::gtk
