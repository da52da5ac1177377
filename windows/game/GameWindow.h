// The game window: the game page under a title bar of its own, over the screen's work area.
#pragma once

#include <cstdint>
#include <optional>

#include "windows/browser/WebBrowser.h"
#include "windows/common/PageWindows.h"
#include "windows/common/Peers.h"
#include "core/GameFlows.h"
#include "core/GameModes.h"
#include "windows/game/HotKeys.h"
#include "windows/game/TitleBar.h"
#include "windows/game/TrayIcon.h"
#include "windows/game/WebBrowserDispatch.h"
#include "windows/ui/Application.h"
#include "windows/ui/Controls.h"
#include "windows/ui/Menus.h"

namespace sljy::win::game {

class GameWindow : public ui::TForm, private core::LeaveGameSteps, private core::BossKeySteps {
 public:
  GameWindow(ui::TApplication* owner, const common::WindowPeers& peers);

  // The title bar and what lies on it, in the form's order.
  ui::TPanel TitleBar;
  ui::TImage TitleBarBackground;
  ui::TImage Emblem;
  ui::TLabel TitleLabel;
  ui::TLabel TitleSeparator;
  ui::TImage PaymentButtonLit;
  ui::TImage PaymentButton;
  ui::TImage CommunityButtonLit;
  ui::TImage CommunityButton;
  ui::TImage ServiceButtonLit;
  ui::TImage ServiceButton;
  ui::TImage ClearCacheButtonLit;
  ui::TImage ClearCacheButton;
  ui::TImage RefreshButtonLit;
  ui::TImage RefreshButton;
  ui::TImage BossKeyButtonLit;
  ui::TImage BossKeyButton;
  ui::TImage MinimiseButtonLit;
  ui::TImage MinimiseButton;
  ui::TImage NormalButtonLit;
  ui::TImage NormalButton;
  ui::TImage FullButtonLit;
  ui::TImage FullButton;
  ui::TImage CloseButtonLit;
  ui::TImage CloseButton;
  browser::TWebBrowser Browser;
  ui::TPopupMenu TrayMenu;  // refresh, clear cache, start with Windows; opened from the tray icon
  ui::TApplicationEvents ApplicationEvents;
  common::PageWindows OpenedPages;  // the portal's pages its page opened

  bool FullMode = false;  // over the work area, with or without the title bar
  std::int32_t NormalLeft = 0;
  std::int32_t NormalTop = 0;
  bool CloseButtonHidden = false;  // the page asked to hide the close button
  std::int32_t BossHotKeyId = 0;
  std::int32_t FullScreenHotKeyId = 0;

  // 96-DPI units.
  static constexpr int kTitleBarHeight = art::TitleBar.height;
  static constexpr int kNormalWidth = art::GameNormalSize.width;
  static constexpr int kNormalHeight = art::GameNormalSize.height;

  void FormResize(ui::TObject* Sender);
  void LayoutTitleBar();
  void HideCloseButton();
  void ShowCloseButton();
  void ToggleNormalFull(ui::TObject* Sender);
  void ToggleFullScreen();
  // FullMode and whether the title bar shows, as the shells' shared mode rules see them.
  core::GameMode Mode() const noexcept;
  // Covers the work area; the current place becomes the normal place.
  void WorkAreaPlacement();
  // On a monitor of another DPI: the title bar, the size and the layout at the form's new DPI.
  void LayOutForDpi();
  void FormShow(ui::TObject* Sender);
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);

  // The launcher's way to the cache purge.
  void PurgeCache();

  static constexpr UINT TrayCallbackMessage = WM_APP + 1;
  static constexpr UINT TrayIconId = 1002;

  // Title bar and menu.
  void ResetHoverImages();
  void DragByTitleBar(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X, int Y);
  void OpenPayment(ui::TObject* Sender);
  void OpenCommunity(ui::TObject* Sender);
  void OpenService(ui::TObject* Sender);
  void RefreshPage(ui::TObject* Sender);
  void ClearCache(ui::TObject* Sender);
  void StartWithWindows(ui::TObject* Sender);
  void LeaveGame(ui::TObject* Sender);
  void Minimise(ui::TObject* Sender);
  void EnableAutoRun();

  // Boss key, hot keys and tray.
  void FormCreate(ui::TObject* Sender);
  void FormDestroy(ui::TObject* Sender);
  void HideToTray(ui::TObject* Sender);
  void AddTrayIcon(HWND window);
  void RemoveTrayIcon(HWND window);
  void RestoreFromTray();
  bool InTray() const noexcept { return tray_.Shown(); }

  // The page: its UI handler, title and scroll bars, and the keys meant for it.
  // The page itself may go to web pages and to the blank page only.
  void BrowserBeforeNavigate2(ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL,
                              const VARIANT& Flags, const VARIANT& TargetFrameName, const VARIANT& PostData,
                              const VARIANT& Headers, bool& Cancel);
  void BrowserDocumentComplete(ui::TObject* Sender, IDispatch* pDisp, const VARIANT& URL);
  // Gives the document a new UI handler and external object, takes its title, turns its scroll
  // bars off.
  void TakeOverDocument(IDispatch* document);
  std::weak_ptr<const ScriptActions> PageScriptActions() const { return scriptActions_; }
  void RoutePageKeys(MSG& Msg, bool& Handled);
  void FormKeyDown(ui::TObject* Sender, std::uint16_t& Key, ui::TShiftState Shift);
  void FormKeyPress(ui::TObject* Sender, wchar_t& Key);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  // The steps of leaving the game and of the boss key.
  bool Confirmed(const core::Text& question) override;
  void HideGame() override { Hide(); }
  void EndGamePage() override;
  void GameEnded() override {}  // the hot keys are the whole run's here
  void ShowLauncherHome() override;
  bool GameOnScreen() const override { return Visible(); }
  void HideGameToTray() override { HideToTray(nullptr); }
  void RestoreGameFromTray() override { RestoreFromTray(); }

  void BindTitleBar();
  void TrayCallback(LPARAM lParam);

  const common::WindowPeers& peers_;
  // What the page's script may do here; pages hold it weakly, since a page can outlive this window.
  std::shared_ptr<const ScriptActions> scriptActions_;
  bool built_ = false;  // messages that arrive while the controls are being made are not ours yet
  game::TitleBar titleBar_;
  // F10 and F11 from anywhere, from FormCreate to FormDestroy.
  std::optional<game::GlobalHotKey> bossKey_;
  std::optional<game::GlobalHotKey> fullScreenKey_;
  game::TrayIcon tray_{TrayIconId, TrayCallbackMessage};  // shown while hidden by the boss key: the way back
};

}  // namespace sljy::win::game
