/*
 * Runs the window that shows the game page: a title bar built of images, a browser control under
 * it, and the hot keys, tray icon and popup menu that hide it, bring it back or act on the page.
 * The constructor binds the controls' events to methods, and FormCreate and FormDestroy frame the
 * life of the hot keys. Window messages arrive in WndProc, page events in the two Browser
 * handlers. FormResize derives the layout from the client size, the title bar's height and
 * CloseButtonHidden, so code that changes one of these has to lay out again. Other windows of the
 * program are reached through peers_.
 */
#include "GameWindow.h"

#include "windows/browser/HtmlDocument.h"
#include "windows/browser/PageKeys.h"
#include "core/GameModes.h"
#include "core/KeyRouting.h"
#include "core/Placement.h"
#include "core/ProductNames.h"
#include "core/Texts.h"
#include "windows/platform/Dpi.h"
#include "windows/platform/Shell.h"
#include "windows/platform/Variant.h"
#include "windows/platform/WebAddress.h"
#include "UrlCache.h"
#include "windows/game/AutoRun.h"
#include "windows/game/DocumentTakeover.h"
#include "core/PortalAddresses.h"
#include "windows/common/UserActions.h"

namespace sljy::win::game {

namespace {

// The handlers keep the bare window pointer. They are made while the window is still under
// construction, which is fine as they follow the pointer when an item is chosen; the menu is a
// member and goes with the window.
std::vector<ui::TMenuItem> MenuItems(GameWindow* form) {
  auto bind = [form](void (GameWindow::*handler)(ui::TObject*)) {
    return [form, handler](ui::TObject* sender) { (form->*handler)(sender); };
  };
  return {{L"RefreshItem", core::Wide(core::texts::kRefresh), bind(&GameWindow::RefreshPage)},
          {L"AfterRefresh", L"-", nullptr},
          {L"ClearCacheItem", core::Wide(core::texts::kClearCache), bind(&GameWindow::ClearCache)},
          {L"AfterClearCache", L"-", nullptr},
          {L"StartWithWindowsItem", core::Wide(core::texts::kAutoRun), bind(&GameWindow::StartWithWindows)}};
}

// The primary monitor's work area in screen coordinates; if the call fails, the rectangle stays
// all zero.
RECT WorkArea() {
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

// Members are made in the header's order, whatever the order here: TitleBar has to stand before
// the images and labels that take its address, and the buttons before titleBar_, which is given
// all of them. `peers` is kept by reference, so the caller's structure must outlive the window.
GameWindow::GameWindow(ui::TApplication* owner, const common::WindowPeers& peers)
    : TForm(owner, {.ClassName = core::names::kGameWindowClass,
                    .ClientWidth = art::GameSize.width,
                    .ClientHeight = art::GameSize.height,
                    .Color = ui::clWhite,
                    .AlphaBlend = true,  // layered, fully opaque
                    .AlphaBlendValue = 255,
                    .KeyPreview = true,
                    .Visible = false}),  // shown by the launcher when a game starts
      TitleBar(this, {.Bounds = art::TitleBar, .Color = art::TitleBarColour.Bgr()}),
      TitleBarBackground(&TitleBar, {.Picture = art::TitleBarBackground, .Stretch = true}),
      Emblem(&TitleBar, {.Picture = art::Emblem}),
      TitleLabel(&TitleBar, {.Bounds = art::TitleLabel,
                             .Caption = L"    ",
                             .Font = {.Name = art::TitleLabelFont.wideFamily,
                                      .Height = art::TitleLabelFont.height,
                                      .Color = art::TitleLabelFont.colour.Bgr()},
                             .Transparent = true,
                             .AutoSize = true}),
      TitleSeparator(&TitleBar, {.Bounds = art::TitleSeparator, .Color = art::TitleSeparatorColour.Bgr()}),
      PaymentButtonLit(&TitleBar, {.Picture = art::BarPaymentButtonLit, .Visible = false}),
      PaymentButton(&TitleBar, {.Picture = art::BarPaymentButton}),
      CommunityButtonLit(&TitleBar, {.Picture = art::BarCommunityButtonLit, .Visible = false}),
      CommunityButton(&TitleBar, {.Picture = art::BarCommunityButton}),
      ServiceButtonLit(&TitleBar, {.Picture = art::BarServiceButtonLit, .Visible = false}),
      ServiceButton(&TitleBar, {.Picture = art::BarServiceButton}),
      ClearCacheButtonLit(&TitleBar, {.Picture = art::BarClearCacheButtonLit, .Visible = false}),
      ClearCacheButton(&TitleBar, {.Picture = art::BarClearCacheButton}),
      RefreshButtonLit(&TitleBar, {.Picture = art::BarRefreshButtonLit, .Visible = false}),
      RefreshButton(&TitleBar, {.Picture = art::BarRefreshButton}),
      BossKeyButtonLit(&TitleBar, {.Picture = art::BarBossKeyButtonLit, .Visible = false}),
      BossKeyButton(&TitleBar, {.Picture = art::BarBossKeyButton}),
      MinimiseButtonLit(&TitleBar, {.Picture = art::BarMinimiseButtonLit, .Visible = false}),
      MinimiseButton(&TitleBar, {.Picture = art::BarMinimiseButton}),
      NormalButtonLit(&TitleBar, {.Picture = art::BarNormalButtonLit, .Visible = false}),
      NormalButton(&TitleBar, {.Picture = art::BarNormalButton}),
      FullButtonLit(&TitleBar, {.Picture = art::BarFullButtonLit, .Visible = false}),
      FullButton(&TitleBar, {.Picture = art::BarFullButton}),
      CloseButtonLit(&TitleBar, {.Picture = art::BarCloseButtonLit, .Visible = false}),
      CloseButton(&TitleBar, {.Picture = art::BarCloseButton}),
      Browser(Handle(), 1, 90, 488, 321),
      TrayMenu(MenuItems(this)),
      ApplicationEvents(owner),
      OpenedPages(Handle(), core::PortalDomain.wide),
      peers_(peers),
      scriptActions_(std::make_shared<const ScriptActions>(
          ScriptActions{[this] { HideCloseButton(); }, [this] { ShowCloseButton(); }})),
      titleBar_({PaymentButton,  PaymentButtonLit,  CommunityButton,  CommunityButtonLit,
                 ServiceButton,  ServiceButtonLit,  ClearCacheButton, ClearCacheButtonLit,
                 RefreshButton,  RefreshButtonLit,  BossKeyButton,    BossKeyButtonLit,
                 MinimiseButton, MinimiseButtonLit, NormalButton,     NormalButtonLit,
                 FullButton,     FullButtonLit,     CloseButton,      CloseButtonLit}) {
  // From here WndProc does its own work on top of TForm's. That work lays out the title bar and
  // browser, so the flag is set after the initialisers have made them.
  built_ = true;
  OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };
  OnDestroy = [this](ui::TObject* sender) { FormDestroy(sender); };
  OnShow = [this](ui::TObject* sender) { FormShow(sender); };
  OnResize = [this](ui::TObject* sender) { FormResize(sender); };
  OnClose = [this](ui::TObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
  OnKeyDown = [this](ui::TObject* sender, std::uint16_t& key, ui::TShiftState shift) {
    FormKeyDown(sender, key, shift);
  };
  OnKeyPress = [this](ui::TObject* sender, wchar_t& key) { FormKeyPress(sender, key); };
  Browser.OnBeforeNavigate2 = [this](ui::TObject* sender, IDispatch* disp, const VARIANT& url,
                                     const VARIANT& flags, const VARIANT& target, const VARIANT& postData,
                                     const VARIANT& headers, bool& cancel) {
    BrowserBeforeNavigate2(sender, disp, url, flags, target, postData, headers, cancel);
  };
  Browser.OnDocumentComplete = [this](ui::TObject* sender, IDispatch* disp, const VARIANT& url) {
    BrowserDocumentComplete(sender, disp, url);
  };
  OpenedPages.Serve(Browser);
  OnDpiChanged = [this](ui::TObject*) { LayOutForDpi(); };
  BindTitleBar();

  // The state says full although the window still has its centred game size; WorkAreaPlacement
  // gives it the matching place later. The toggle image set below goes by this flag, not by the
  // real size.
  FullMode = true;
  SetWidth(Scaled(art::GameSize.width));
  SetHeight(Scaled(art::GameSize.height));
  const RECT area = WorkArea();
  // The place ToggleNormalFull returns to. WorkAreaPlacement overwrites both values with the
  // window's position at the time it runs, so these hold until then.
  NormalLeft = core::CentredOffset(area.right - area.left, Scaled(art::GameSize.width));
  NormalTop = core::CentredOffset(area.bottom - area.top, Scaled(art::GameSize.height));
  SetLeft(NormalLeft);
  SetTop(NormalTop);
  CloseButtonHidden = false;
  // The handlers bound above already apply: BrowserBeforeNavigate2 lets this address pass, and its
  // completion runs the document takeover a first time.
  Browser.Navigate(L"about:blank");
  titleBar_.ShowToggle(FullMode);
  // The handler holds this window's pointer, so FormDestroy has to clear it.
  ApplicationEvents.OnMessage = [this](MSG& msg, bool& handled) { RoutePageKeys(msg, handled); };
}

// The title bar's height is an input here and is left as it is. With a client area of 1000 by 600
// and a bar 40 high, the browser gets 1000 by 560 from y = 40; in full screen the bar is 0 high
// and the browser fills the client area. The sender is unused, so other methods call this with
// null.
void GameWindow::FormResize(ui::TObject*) {
  TitleBarBackground.Show();
  TitleBarBackground.SetWidth(ClientWidth());
  TitleBar.SetBounds(0, 0, ClientWidth(), TitleBar.Height());
  LayoutTitleBar();
  Browser.SetBounds(0, TitleBar.Height(), ClientWidth(), ClientHeight() - TitleBar.Height());
  TitleBar.Refresh();
}

void GameWindow::LayoutTitleBar() { titleBar_.LayOut(ClientWidth(), CloseButtonHidden, Dpi()); }

// The page's script gets here through scriptActions_. The flag has to change before the layout,
// which reads it; ResetHoverImages reads it too, so that later mouse movement agrees with the
// layout.
void GameWindow::HideCloseButton() {
  CloseButtonHidden = true;
  LayoutTitleBar();
}

void GameWindow::ShowCloseButton() {
  CloseButtonHidden = false;
  LayoutTitleBar();
}

void GameWindow::FormShow(ui::TObject*) { Refresh(); }

// The launcher is closed first, because closing the taskbar host ends the program.
void GameWindow::FormClose(ui::TObject*, ui::TCloseAction&) {
  peers_.launcher.Close();
  peers_.taskbarHost.Close();
}

// Purges at once, for the launcher; the player's own way is ClearCache, which asks first.
void GameWindow::PurgeCache() { PurgeUrlCache(); }

// The handlers read FullMode and CloseButtonHidden when the mouse event comes, not when they are
// bound, so a change of mode needs no new binding.
void GameWindow::BindTitleBar() {
  auto bind = [this](void (GameWindow::*handler)(ui::TObject*)) {
    return [this, handler](ui::TObject* sender) { (this->*handler)(sender); };
  };
  auto reset = [this](ui::TObject*) { ResetHoverImages(); };
  titleBar_.Bind({.payment = bind(&GameWindow::OpenPayment),
                  .community = bind(&GameWindow::OpenCommunity),
                  .service = bind(&GameWindow::OpenService),
                  .clearCache = bind(&GameWindow::ClearCache),
                  .refresh = bind(&GameWindow::RefreshPage),
                  .bossKey = bind(&GameWindow::HideToTray),
                  .minimise = bind(&GameWindow::Minimise),
                  .toggle = bind(&GameWindow::ToggleNormalFull),
                  .close = bind(&GameWindow::LeaveGame),
                  .reset = reset,
                  .enterToggle = [this](ui::TObject*) { titleBar_.HighlightToggle(FullMode); }});
  TitleBarBackground.OnMouseDown = [this](ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift,
                                          int x, int y) { DragByTitleBar(sender, button, shift, x, y); };
  // Moving over the bare background resets the images as leaving it does, so a button still lit
  // goes dark at the next movement there.
  TitleBarBackground.OnMouseMove = [this](ui::TObject*, ui::TShiftState, int, int) { ResetHoverImages(); };
  TitleBarBackground.OnMouseLeave = reset;
}

void GameWindow::ResetHoverImages() { titleBar_.ResetHover(FullMode, CloseButtonHidden); }

// The mouse capture has to be released first, or the system's move loop would not get the mouse.
// SendMessage returns when the drag is over.
void GameWindow::DragByTitleBar(ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
  // Any button on the title bar's background moves the window, as its caption would.
  ::ReleaseCapture();
  ::SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void GameWindow::OpenPayment(ui::TObject*) { common::OpenInDefaultBrowser(core::PaymentUrl.wide); }
void GameWindow::OpenCommunity(ui::TObject*) { common::OpenInDefaultBrowser(core::CommunityUrl.wide); }
void GameWindow::OpenService(ui::TObject*) { common::OpenInDefaultBrowser(core::ServiceUrl.wide); }

// Also bound to the tray menu, so the question can come up while the window itself is hidden.
void GameWindow::RefreshPage(ui::TObject*) {
  if (common::Confirmed(core::Wide(core::texts::kConfirmRefresh))) Browser.Refresh();
}

void GameWindow::ClearCache(ui::TObject*) {
  if (common::Confirmed(core::Wide(core::texts::kConfirmClearCache))) PurgeUrlCache();
}

void GameWindow::StartWithWindows(ui::TObject*) { EnableAutoRun(); }

// The sequence is the shared rule's. It calls back into this object through the privately
// inherited LeaveGameSteps, EndGamePage among them, so a change to such an override changes what
// leaving does.
void GameWindow::LeaveGame(ui::TObject*) { core::LeaveGame(*this); }

bool GameWindow::Confirmed(const core::Text& question) { return common::Confirmed(core::Wide(question)); }

void GameWindow::EndGamePage() {
  // The pages the game opened end with it.
  OpenedPages.CloseAll();
  // Loading another page unloads the game, which would otherwise go on running in the hidden
  // window.
  Browser.Navigate(L"about:blank");
}

void GameWindow::ShowLauncherHome() { peers_.launcher.ShowWithPage(core::PortalHomeUrl.wide); }

void GameWindow::Minimise(ui::TObject*) { peers_.taskbarHost.Minimise(); }

// The value holds the path the program has now; if its file is moved, the player has to choose the
// menu item again.
void GameWindow::EnableAutoRun() {
  switch (game::WriteAutoRun(platform::ModuleFileName())) {
    // This result is passed over in silence, while the other two are shown to the player.
    case game::AutoRunResult::NoRunKey:
      return;
    case game::AutoRunResult::Written:
      ui::Application->ShowMessage(core::Wide(core::texts::kAutoRunOn));
      return;
    case game::AutoRunResult::Refused:
      ui::Application->ShowMessage(core::Wide(core::texts::kAutoRunFailed));
      return;
  }
}

// The keys sit in optionals so that FormDestroy can release them at a chosen moment, not whenever
// the members are destroyed.
void GameWindow::FormCreate(ui::TObject*) {
  bossKey_.emplace(Handle(), core::names::kBossKeyAtom, VK_F10);
  BossHotKeyId = bossKey_->Id();
  fullScreenKey_.emplace(Handle(), core::names::kFullScreenKeyAtom, VK_F11);
  FullScreenHotKeyId = fullScreenKey_->Id();
}

// Lets go of what was tied to this window's handle, and of the message handler, so that no further
// message is routed to a browser about to go.
void GameWindow::FormDestroy(ui::TObject*) {
  OpenedPages.CloseAll();
  RemoveTrayIcon(Handle());
  bossKey_.reset();
  fullScreenKey_.reset();
  ApplicationEvents.OnMessage = nullptr;
}

// The opened pages need no step here: Hide brings WM_SHOWWINDOW, and WndProc hides them on it.
void GameWindow::HideToTray(ui::TObject*) {
  peers_.taskbarHost.Hide();
  Hide();
  AddTrayIcon(Handle());
}

void GameWindow::AddTrayIcon(HWND window) { tray_.Add(window); }

// Called on every restore and at the end, whether or not the icon is up; an icon that belongs to
// another window is left alone.
void GameWindow::RemoveTrayIcon(HWND window) {
  if (window == tray_.Window()) tray_.Remove();
}

// The window is shown before the icon goes, so the player is not left without a way back in
// between. Show also returns the opened pages, through WM_SHOWWINDOW.
void GameWindow::RestoreFromTray() {
  Show();
  peers_.taskbarHost.Show();
  RemoveTrayIcon(Handle());
  FormResize(nullptr);
}

void GameWindow::BrowserBeforeNavigate2(ui::TObject*, IDispatch* pDisp, const VARIANT& URL, const VARIANT&,
                                        const VARIANT&, const VARIANT&, const VARIANT&, bool& Cancel) {
  // The window shows the game full screen without an address bar: a local file, a share or a script
  // address has no business there. Frames are left to the page and the browser's zones.
  if (!Browser.IsTopLevel(pDisp)) return;
  const std::wstring address = platform::VariantText(URL);
  // The comparison is exact: the address the constructor and EndGamePage use passes, while the
  // same with a fragment added would have to satisfy IsWebAddress.
  if (address == L"about:blank" || platform::IsWebAddress(address)) return;  // the close command's blank page
  // The browser drops the navigation and the present page stays.
  Cancel = true;
}

// The event comes for frames as well as for the top page, so one page with two frames can run the
// takeover three times. It has to bear repetition: the UI handler, title and scroll setting are
// simply set again.
void GameWindow::BrowserDocumentComplete(ui::TObject*, IDispatch* pDisp, const VARIANT&) {
  // Set again for each top page that completes; LayOutForDpi sees to a change of monitor in
  // between.
  if (Browser.IsTopLevel(pDisp)) Browser.ZoomToDpi(Dpi());
  // Always the top document, whichever frame completed.
  TakeOverDocument(Browser.Document().get());
}

// When no title comes back, the label keeps the previous page's.
void GameWindow::TakeOverDocument(IDispatch* document) {
  if (const auto title = game::TakeOverDocument(document, scriptActions_)) TitleLabel.SetCaption(*title);
}

void GameWindow::RoutePageKeys(MSG& Msg, bool& Handled) {
  // The page before the game is the one-time login address or a blank page: the game page never
  // goes back, forward or home, by key, mouse button or command.
  browser::WithholdLeavingCommands(Browser, Msg, Handled);
  // A message the step above has taken must not reach the page as well.
  if (!Handled) browser::RoutePageKey(Browser, Msg, Handled, browser::LeavingKeys::Withheld);
}

// The routing above decides what becomes of Backspace; these handlers see keys first and leave
// them alone.
void GameWindow::FormKeyDown(ui::TObject*, std::uint16_t&, ui::TShiftState) {}
void GameWindow::FormKeyPress(ui::TObject*, wchar_t&) {}

void GameWindow::WndProc(ui::TMessage& message) {
  // TForm comes first, so that the results set below replace or extend its answer instead of being
  // overwritten by it.
  TForm::WndProc(message);
  if (!built_) return;
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // Asks for the arrow keys as input, where dialog handling would use them to move the focus.
      // The flag is added to those the base returned.
      message.Result |= DLGC_WANTARROWS;
      break;
    case WM_NCHITTEST:
      // Whatever of the window's own surface no child covers is a caption.
      message.Result = HTCAPTION;
      break;
    case WM_WINDOWPOSCHANGING:
      // Windows sends this before it applies the change, so the size read here may still be the
      // old one; OnResize runs the same layout.
      FormResize(nullptr);
      break;
    case WM_SHOWWINDOW:
      // Hidden by the boss key, or with the taskbar host minimised: its pages go and come back with it.
      if (message.WParam)
        OpenedPages.ShowAll();
      else
        OpenedPages.HideAll();
      break;
    // The high word of LParam is the virtual key and the low word the modifiers: F10 alone arrives
    // as 0x00790000.
    case WM_HOTKEY:
      // By the key, not the identifier.
      if (HIWORD(message.LParam) == VK_F10) {
        // The shared rule works on this window through the BossKeySteps overrides, which lead to
        // HideToTray and RestoreFromTray.
        core::PressBossKey(*this);
      } else if (HIWORD(message.LParam) == VK_F11) {
        ToggleFullScreen();
      }
      break;
    case TrayCallbackMessage:
      TrayCallback(message.LParam);
      break;
    default:
      // Messages with a case above do not get to the tray icon; what it should see has to come
      // through here.
      tray_.OnMessage(message.Msg);
      break;
  }
}

// The low word of lParam is the mouse message from the icon. A double click brings the window back
// and a right press opens the menu; the rest is ignored.
void GameWindow::TrayCallback(LPARAM lParam) {
  if (LOWORD(lParam) == WM_LBUTTONDBLCLK) {
    RestoreFromTray();
  } else if (LOWORD(lParam) == WM_RBUTTONDOWN) {
    // Popup is given the cursor's screen position; the zeroed point puts the menu in the top left
    // corner if the position cannot be read.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    TrayMenu.Popup(Handle(), cursor.x, cursor.y);
  }
}

}  // namespace sljy::win::game
