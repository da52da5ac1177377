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

GameWindow* Form2 = nullptr;

namespace {

std::vector<ui::TMenuItem> MenuItems(GameWindow* form) {
  auto bind = [form](void (GameWindow::*handler)(ui::TObject*)) {
    return [form, handler](ui::TObject* sender) { (form->*handler)(sender); };
  };
  return {{L"MenuItem1", core::Wide(core::texts::kRefresh), bind(&GameWindow::MenuItem1Click)},
          {L"N1", L"-", nullptr},
          {L"MenuItem2", core::Wide(core::texts::kClearCache), bind(&GameWindow::MenuItem2Click)},
          {L"N2", L"-", nullptr},
          {L"MenuItem3", core::Wide(core::texts::kAutoRun), bind(&GameWindow::MenuItem3Click)}};
}

RECT WorkArea() {
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

GameWindow::GameWindow(ui::TApplication* owner, const common::WindowPeers& peers)
    : TForm(owner, {.ClassName = L"TForm2",
                    .ClientWidth = art::GameSize.width,
                    .ClientHeight = art::GameSize.height,
                    .Color = ui::clWhite,
                    .AlphaBlend = true,  // layered, fully opaque
                    .AlphaBlendValue = 255,
                    .KeyPreview = true,
                    .Visible = false}),  // shown by the launcher when a game starts
      GridPanel1(this, {.Bounds = art::GridPanel1, .Color = art::TitleBarColour.Bgr()}),
      TitleBarBGImage(&GridPanel1, {.Picture = art::TitleBarBGImage, .Stretch = true}),
      Image2(&GridPanel1, {.Picture = art::Image2}),
      TitleLb(&GridPanel1, {.Bounds = art::TitleLb,
                            .Caption = L"    ",
                            .Font = {.Name = art::TitleLbFont.wideFamily,
                                     .Height = art::TitleLbFont.height,
                                     .Color = art::TitleLbFont.colour.Bgr()},
                            .Transparent = true,
                            .AutoSize = true}),
      VLb(&GridPanel1, {.Bounds = art::VLb, .Color = art::VLbColour.Bgr()}),
      PayBtnHL(&GridPanel1, {.Picture = art::PayBtnHL, .Visible = false}),
      PayBtn(&GridPanel1, {.Picture = art::PayBtn}),
      ComBtnHL(&GridPanel1, {.Picture = art::ComBtnHL, .Visible = false}),
      ComBtn(&GridPanel1, {.Picture = art::ComBtn}),
      SerBtnHL(&GridPanel1, {.Picture = art::SerBtnHL, .Visible = false}),
      SerBtn(&GridPanel1, {.Picture = art::SerBtn}),
      ClearBtnHL(&GridPanel1, {.Picture = art::ClearBtnHL, .Visible = false}),
      ClearBtn(&GridPanel1, {.Picture = art::ClearBtn}),
      RufBtnHL(&GridPanel1, {.Picture = art::RufBtnHL, .Visible = false}),
      RufBtn(&GridPanel1, {.Picture = art::RufBtn}),
      BossKeyImageHL(&GridPanel1, {.Picture = art::BossKeyImageHL, .Visible = false}),
      BossKeyImage(&GridPanel1, {.Picture = art::BossKeyImage}),
      MinImageHL(&GridPanel1, {.Picture = art::MinImageHL, .Visible = false}),
      MinImage(&GridPanel1, {.Picture = art::MinImage}),
      NormalImageHL(&GridPanel1, {.Picture = art::NormalImageHL, .Visible = false}),
      NormalImage(&GridPanel1, {.Picture = art::NormalImage}),
      NmlFullImageHL(&GridPanel1, {.Picture = art::NmlFullImageHL, .Visible = false}),
      NmlFullImage(&GridPanel1, {.Picture = art::NmlFullImage}),
      CloseImageHL(&GridPanel1, {.Picture = art::CloseImageHL, .Visible = false}),
      CloseImage(&GridPanel1, {.Picture = art::CloseImage}),
      WebBrowser1(Handle(), 1, 90, 488, 321),
      PopupMenu1(MenuItems(this)),
      ApplicationEvents1(owner),
      peers_(peers),
      scriptActions_(std::make_shared<const ScriptActions>(
          ScriptActions{[this] { HideCloseButton(); }, [this] { ShowCloseButton(); }})),
      titleBar_({PayBtn,        PayBtnHL,       ComBtn,         ComBtnHL,   SerBtn,
                 SerBtnHL,      ClearBtn,       ClearBtnHL,     RufBtn,     RufBtnHL,
                 BossKeyImage,  BossKeyImageHL, MinImage,       MinImageHL, NormalImage,
                 NormalImageHL, NmlFullImage,   NmlFullImageHL, CloseImage, CloseImageHL}) {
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
  WebBrowser1.OnBeforeNavigate2 = [this](ui::TObject* sender, IDispatch* disp, const VARIANT& url,
                                         const VARIANT& flags, const VARIANT& target, const VARIANT& postData,
                                         const VARIANT& headers, bool& cancel) {
    WebBrowser1BeforeNavigate2(sender, disp, url, flags, target, postData, headers, cancel);
  };
  WebBrowser1.OnDocumentComplete = [this](ui::TObject* sender, IDispatch* disp, const VARIANT& url) {
    WebBrowser1DocumentComplete(sender, disp, url);
  };
  OnDpiChanged = [this](ui::TObject*) { LayOutForDpi(); };
  BindTitleBar();

  FullMode = true;
  SetWidth(Scaled(art::GameSize.width));
  SetHeight(Scaled(art::GameSize.height));
  const RECT area = WorkArea();
  NormalLeft = core::CentredOffset(area.right - area.left, Scaled(art::GameSize.width));
  NormalTop = core::CentredOffset(area.bottom - area.top, Scaled(art::GameSize.height));
  SetLeft(NormalLeft);
  SetTop(NormalTop);
  CloseButtonHidden = false;
  WebBrowser1.Navigate(L"about:blank");
  titleBar_.ShowToggle(FullMode);
  // A start by key asks for its game now; the answer hands it over to this window later.
  peers_.launcher.StartGameByKey();
  ApplicationEvents1.OnMessage = [this](MSG& msg, bool& handled) { ApplicationEvents1Message(msg, handled); };
}

void GameWindow::FormResize(ui::TObject*) {
  TitleBarBGImage.Show();
  TitleBarBGImage.SetWidth(ClientWidth());
  GridPanel1.SetBounds(0, 0, ClientWidth(), GridPanel1.Height());
  LayoutTitleBar();
  WebBrowser1.SetBounds(0, GridPanel1.Height(), ClientWidth(), ClientHeight() - GridPanel1.Height());
  GridPanel1.Refresh();
}

void GameWindow::LayoutTitleBar() { titleBar_.LayOut(ClientWidth(), CloseButtonHidden, Dpi()); }

void GameWindow::HideCloseButton() {
  CloseButtonHidden = true;
  LayoutTitleBar();
}

void GameWindow::ShowCloseButton() {
  CloseButtonHidden = false;
  LayoutTitleBar();
}

void GameWindow::FormShow(ui::TObject*) { Refresh(); }

void GameWindow::FormClose(ui::TObject*, ui::TCloseAction&) {
  peers_.launcher.Close();
  peers_.taskbarHost.Close();
}

void GameWindow::PurgeCache() { PurgeUrlCache(); }

void GameWindow::BindTitleBar() {
  auto bind = [this](void (GameWindow::*handler)(ui::TObject*)) {
    return [this, handler](ui::TObject* sender) { (this->*handler)(sender); };
  };
  auto reset = [this](ui::TObject*) { ResetHoverImages(); };
  titleBar_.Bind({.payment = bind(&GameWindow::PayBtnClick),
                  .community = bind(&GameWindow::ComBtnClick),
                  .service = bind(&GameWindow::SerBtnClick),
                  .clearCache = bind(&GameWindow::MenuItem2Click),
                  .refresh = bind(&GameWindow::MenuItem1Click),
                  .bossKey = bind(&GameWindow::BossKeyImageHLClick),
                  .minimise = bind(&GameWindow::MinImageClick),
                  .toggle = bind(&GameWindow::NormalImageClick),
                  .close = bind(&GameWindow::CloseImageClick),
                  .reset = reset,
                  .enterToggle = [this](ui::TObject*) { titleBar_.HighlightToggle(FullMode); }});
  TitleBarBGImage.OnMouseDown = [this](ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift,
                                       int x,
                                       int y) { TitleBarBGImageMouseDown(sender, button, shift, x, y); };
  TitleBarBGImage.OnMouseMove = [this](ui::TObject*, ui::TShiftState, int, int) { ResetHoverImages(); };
  TitleBarBGImage.OnMouseLeave = reset;
}

void GameWindow::ResetHoverImages() { titleBar_.ResetHover(FullMode, CloseButtonHidden); }

void GameWindow::TitleBarBGImageMouseDown(ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
  // Any button on the title bar's background moves the window, as its caption would.
  ::ReleaseCapture();
  ::SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void GameWindow::PayBtnClick(ui::TObject*) { common::OpenInDefaultBrowser(PaymentUrl); }
void GameWindow::ComBtnClick(ui::TObject*) { common::OpenInDefaultBrowser(CommunityUrl); }
void GameWindow::SerBtnClick(ui::TObject*) { common::OpenInDefaultBrowser(ServiceUrl); }

void GameWindow::MenuItem1Click(ui::TObject*) {
  if (common::Confirmed(core::Wide(core::texts::kConfirmRefresh))) WebBrowser1.Refresh();
}

void GameWindow::MenuItem2Click(ui::TObject*) {
  if (common::Confirmed(core::Wide(core::texts::kConfirmClearCache))) PurgeUrlCache();
}

void GameWindow::MenuItem3Click(ui::TObject*) { EnableAutoRun(); }

void GameWindow::CloseImageClick(ui::TObject*) {
  if (!common::Confirmed(core::Wide(core::texts::kConfirmLeaveGame))) return;
  Hide();
  WebBrowser1.Navigate(L"about:blank");  // ends the game page
  peers_.launcher.ShowWithPage(PortalHomeUrl);
}

void GameWindow::MinImageClick(ui::TObject*) { peers_.taskbarHost.Minimise(); }

void GameWindow::EnableAutoRun() {
  switch (game::WriteAutoRun(platform::ModuleFileName())) {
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

void GameWindow::FormCreate(ui::TObject*) {
  bossKey_.emplace(Handle(), core::names::kBossKeyAtom, VK_F10);
  BossHotKeyId = bossKey_->Id();
  fullScreenKey_.emplace(Handle(), core::names::kFullScreenKeyAtom, VK_F11);
  FullScreenHotKeyId = fullScreenKey_->Id();
}

void GameWindow::FormDestroy(ui::TObject*) {
  RemoveTrayIcon(Handle());
  bossKey_.reset();
  fullScreenKey_.reset();
  ApplicationEvents1.OnMessage = nullptr;
}

void GameWindow::BossKeyImageHLClick(ui::TObject*) {
  peers_.taskbarHost.Hide();
  Hide();
  AddTrayIcon(Handle());
}

void GameWindow::AddTrayIcon(HWND window) { tray_.Add(window); }

void GameWindow::RemoveTrayIcon(HWND window) {
  if (window == tray_.Window()) tray_.Remove();
}

void GameWindow::RestoreFromTray() {
  Show();
  peers_.taskbarHost.Show();
  RemoveTrayIcon(Handle());
  FormResize(nullptr);
}

void GameWindow::WebBrowser1BeforeNavigate2(ui::TObject*, IDispatch* pDisp, const VARIANT& URL,
                                            const VARIANT&, const VARIANT&, const VARIANT&, const VARIANT&,
                                            bool& Cancel) {
  // The window shows the game full screen without an address bar: a local file, a share or a script
  // address has no business there. Frames are left to the page and the browser's zones.
  if (!WebBrowser1.IsTopLevel(pDisp)) return;
  const std::wstring address = platform::VariantText(URL);
  if (address == L"about:blank" || platform::IsWebAddress(address)) return;  // the close command's blank page
  Cancel = true;
}

void GameWindow::WebBrowser1DocumentComplete(ui::TObject*, IDispatch* pDisp, const VARIANT&) {
  if (WebBrowser1.IsTopLevel(pDisp)) WebBrowser1.ZoomToDpi(Dpi());
  // Always the top document, whichever frame completed.
  TakeOverDocument(WebBrowser1.Document().get());
}

void GameWindow::TakeOverDocument(IDispatch* document) {
  if (const auto title = game::TakeOverDocument(document, scriptActions_)) TitleLb.SetCaption(*title);
}

void GameWindow::ApplicationEvents1Message(MSG& Msg, bool& Handled) {
  // The page before the game is the one-time login address or a blank page: the game page never
  // goes back, forward or home, by key, mouse button or command.
  browser::WithholdLeavingCommands(WebBrowser1, Msg, Handled);
  if (!Handled) browser::RoutePageKey(WebBrowser1, Msg, Handled, browser::LeavingKeys::Withheld);
}

// The routing above decides what becomes of Backspace; these handlers see keys first and leave
// them alone.
void GameWindow::FormKeyDown(ui::TObject*, std::uint16_t&, ui::TShiftState) {}
void GameWindow::FormKeyPress(ui::TObject*, wchar_t&) {}

void GameWindow::WndProc(ui::TMessage& message) {
  TForm::WndProc(message);
  if (!built_) return;
  switch (message.Msg) {
    case WM_GETDLGCODE:
      message.Result |= DLGC_WANTARROWS;
      break;
    case WM_NCHITTEST:
      // Whatever of the window's own surface no child covers is a caption.
      message.Result = HTCAPTION;
      break;
    case WM_WINDOWPOSCHANGING:
      FormResize(nullptr);
      break;
    case WM_HOTKEY:
      // By the key, not the identifier.
      if (HIWORD(message.LParam) == VK_F10) {
        if (core::BossKeyPressed(Visible()) == core::BossKeyStep::ToTray) {
          BossKeyImageHLClick(nullptr);
        } else {
          RestoreFromTray();
        }
      } else if (HIWORD(message.LParam) == VK_F11) {
        FullScreenToggle();
      }
      break;
    case TrayCallbackMessage:
      TrayCallback(message.LParam);
      break;
    default:
      tray_.OnMessage(message.Msg);
      break;
  }
}

void GameWindow::TrayCallback(LPARAM lParam) {
  if (LOWORD(lParam) == WM_LBUTTONDBLCLK) {
    RestoreFromTray();
  } else if (LOWORD(lParam) == WM_RBUTTONDOWN) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    PopupMenu1.Popup(Handle(), cursor.x, cursor.y);
  }
}

}  // namespace sljy::win::game
