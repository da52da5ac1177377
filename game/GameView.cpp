/*
 * Builds the game window, places it on the screen and keeps its title bar and browser fitted to
 * the client area. The constructor creates the controls, hooks the events and places the window;
 * later size changes lead to FormResize, which stretches the bar, has LayoutTitleBar place the
 * buttons and gives the browser the rest. FullMode, NormalLeft and NormalTop carry the size state
 * between NormalImageClick, WorkAreaPlacement and FullScreenToggle, while the bar's height tells
 * whether the bar is folded away. Closing the window closes the launcher and the taskbar host too.
 */
#include "GameView.h"

#include "Placement.h"
#include "UrlCache.h"
#include "common/PortalAddresses.h"
#include "hostwindows/Unit6.h"
#include "launcher/LoginView.h"

TForm2* Form2 = nullptr;

namespace {

// Blue sits in the high byte and red in the low one: 62 * 65536 + 1 * 256 + 0 = 4063488.
constexpr ui::TColor kTitleBarColor = 4063488;  // red 0, green 1, blue 62

ui::TFormSettings Form2Settings() {
  ui::TFormSettings s;
  s.ClassName = L"TForm2";
  s.ClientWidth = 1200;
  s.ClientHeight = 700;
  s.Color = ui::clWhite;
  s.AlphaBlend = true;  // layered, fully opaque
  s.AlphaBlendValue = 255;
  s.KeyPreview = true;
  s.Visible = false;  // shown by the launcher when a game starts
  return s;
}

ui::TPanelArgs TitleBarArgs() {
  ui::TPanelArgs a;
  a.Width = 1200;
  a.Height = TForm2::kTitleBarHeight;
  a.Color = kTitleBarColor;
  return a;
}

ui::TLabelArgs TitleLabelArgs() {
  ui::TLabelArgs a;
  a.Left = 32;
  a.Top = 6;
  a.Width = 20;
  a.Height = 18;
  a.Caption = L"    ";
  a.Font = ui::TFontArgs{L"Tahoma", 15, ui::clYellow};
  a.Transparent = true;
  a.AutoSize = true;
  return a;
}

ui::TLabelArgs BarLabelArgs() {
  ui::TLabelArgs a;
  a.Left = 256;
  a.Top = 8;
  a.Width = 3;
  a.Height = 13;
  a.Color = ui::clWhite;
  return a;
}

RECT WorkArea() {
  // Zeroed first, so that a failed query hands back an empty rectangle rather than stray stack
  // values.
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

// The two images of a button get the same rectangle, so swapping one for the other does not shift
// it; the size toggle has four images on one spot. The browser sits on the form's own window, not
// on the panel, and so takes Handle().
TForm2::TForm2(ui::TApplication* owner)
    : TForm(owner, Form2Settings()),
      GridPanel1(this, TitleBarArgs()),
      TitleBarBGImage(&GridPanel1, ui::ImageArgs(L"TitleBarBGImage", 0, 0, 105, 30, true, ui::ioStretch)),
      Image2(&GridPanel1, ui::ImageArgs(L"Image2", 4, 3, 30, 30, true)),
      TitleLb(&GridPanel1, TitleLabelArgs()),
      VLb(&GridPanel1, BarLabelArgs()),
      PayBtnHL(&GridPanel1, ui::ImageArgs(L"PayBtnHL", 332, 6, 38, 18, false)),
      PayBtn(&GridPanel1, ui::ImageArgs(L"PayBtn", 332, 6, 38, 18, true)),
      ComBtnHL(&GridPanel1, ui::ImageArgs(L"ComBtnHL", 368, 6, 38, 18, false)),
      ComBtn(&GridPanel1, ui::ImageArgs(L"ComBtn", 368, 6, 38, 18, true)),
      SerBtnHL(&GridPanel1, ui::ImageArgs(L"SerBtnHL", 400, 6, 38, 18, false)),
      SerBtn(&GridPanel1, ui::ImageArgs(L"SerBtn", 400, 6, 38, 18, true)),
      ClearBtnHL(&GridPanel1, ui::ImageArgs(L"ClearBtnHL", 440, 6, 38, 18, false)),
      ClearBtn(&GridPanel1, ui::ImageArgs(L"ClearBtn", 440, 6, 38, 18, true)),
      RufBtnHL(&GridPanel1, ui::ImageArgs(L"RufBtnHL", 484, 6, 38, 18, false)),
      RufBtn(&GridPanel1, ui::ImageArgs(L"RufBtn", 484, 6, 38, 18, true)),
      BossKeyImageHL(&GridPanel1, ui::ImageArgs(L"BossKeyImageHL", 561, 1, 27, 27, false)),
      BossKeyImage(&GridPanel1, ui::ImageArgs(L"BossKeyImage", 561, 1, 27, 27, true)),
      MinImageHL(&GridPanel1, ui::ImageArgs(L"MinImageHL", 593, 1, 28, 27, false)),
      MinImage(&GridPanel1, ui::ImageArgs(L"MinImage", 593, 1, 28, 27, true)),
      NormalImageHL(&GridPanel1, ui::ImageArgs(L"NormalImageHL", 627, 1, 27, 27, false)),
      NormalImage(&GridPanel1, ui::ImageArgs(L"NormalImage", 627, 1, 27, 27, true)),
      NmlFullImageHL(&GridPanel1, ui::ImageArgs(L"NmlFullImageHL", 627, 1, 27, 27, false)),
      NmlFullImage(&GridPanel1, ui::ImageArgs(L"NmlFullImage", 627, 1, 27, 27, true)),
      CloseImageHL(&GridPanel1, ui::ImageArgs(L"CloseImageHL", 660, 1, 28, 27, false)),
      CloseImage(&GridPanel1, ui::ImageArgs(L"CloseImage", 660, 1, 28, 27, true)),
      WebBrowser1(Handle(), 1, 90, 488, 321) {
  // Opens WndProc to its own handling. Messages can arrive while the members are still being
  // constructed, and FormResize would then touch controls that do not exist yet.
  built_ = true;
  OnShow = [this](ui::TObject* sender) { FormShow(sender); };
  OnResize = [this](ui::TObject* sender) { FormResize(sender); };
  OnClose = [this](ui::TObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
  for (ui::TImage* face : {&NormalImage, &NormalImageHL, &NmlFullImage, &NmlFullImageHL})
    face->OnClick = [this](ui::TObject* sender) { NormalImageClick(sender); };

  // Counts as full from the start, so the first click on the toggle takes the window to
  // kNormalWidth by kNormalHeight.
  FullMode = true;
  SetWidth(1200);
  SetHeight(700);
  const RECT area = WorkArea();
  // Kept in the fields as well as applied, because NormalImageClick moves the window back to them.
  NormalLeft = game::CentredOffset(area.right - area.left, 1200);
  NormalTop = game::CentredOffset(area.bottom - area.top, 700);
  SetLeft(NormalLeft);
  SetTop(NormalTop);
  CloseButtonHidden = false;
  WebBrowser1.Navigate(L"about:blank");
  NmlFullImage.Hide();
  NmlFullImageHL.Hide();
  NormalImage.Show();
  NormalImageHL.Hide();
  // May already hand a game over to this window.
  if (Form1) Form1->StartGameByKey();
}

void TForm2::WorkAreaPlacement() {
  // Saved before the window moves; NormalImageClick returns to this position when it leaves full
  // mode.
  NormalLeft = Left();
  NormalTop = Top();
  RECT taskbarRect{};
  // Null when there is no such window. The placement then gets a null taskbar, not the zeroed
  // rectangle, which would look like a real one at the origin.
  const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar) ::GetWindowRect(taskbar, &taskbarRect);
  const RECT area = WorkArea();
  const game::Rect gameTaskbar{taskbarRect.left, taskbarRect.top, taskbarRect.right, taskbarRect.bottom};
  const game::Bounds b = game::WorkAreaPlacement(game::Rect{area.left, area.top, area.right, area.bottom},
                                                 taskbar ? &gameTaskbar : nullptr);
  SetLeft(b.left);
  SetTop(b.top);
  SetWidth(b.width);
  SetHeight(b.height);
  FormResize(nullptr);
}

// The sender is not used, so the other methods call this with nullptr to force a layout. The panel
// is sized before the browser because the browser's bounds are derived from the panel's height.
void TForm2::FormResize(ui::TObject*) {
  TitleBarBGImage.Show();
  TitleBarBGImage.SetWidth(ClientWidth());
  GridPanel1.SetBounds(0, 0, ClientWidth(), GridPanel1.Height());
  LayoutTitleBar();
  // With a 1200 by 700 client area and the bar folded to height 0, the browser gets (0, 0, 1200,
  // 700); a bar of height h moves its top to h and leaves 700 - h.
  WebBrowser1.SetBounds(0, GridPanel1.Height(), ClientWidth(), ClientHeight() - GridPanel1.Height());
  GridPanel1.Refresh();
}

void TForm2::LayoutTitleBar() {
  const game::TitleBarWidths widths{CloseImage.Width(), NormalImage.Width(), MinImage.Width(),
                                    BossKeyImage.Width(), RufBtn.Width(),    ClearBtn.Width(),
                                    SerBtn.Width(),       ComBtn.Width(),    PayBtn.Width()};
  if (CloseButtonHidden) {
    CloseImage.Hide();
    CloseImageHL.Hide();
  }
  // Widths and the close button's present left are read before any image moves, so the new
  // positions do not depend on the order of the loops below.
  const game::TitleBarLefts x = game::LayOutTitleBar(ClientWidth(), widths, CloseButtonHidden, CloseImage.Left());
  for (ui::TImage* p : {&CloseImage, &CloseImageHL}) p->SetLeft(x.close);
  // All four move together, whichever of them is showing, so the toggle keeps its place when
  // NormalImageClick swaps them.
  for (ui::TImage* p : {&NormalImage, &NormalImageHL, &NmlFullImage, &NmlFullImageHL}) p->SetLeft(x.toggle);
  for (ui::TImage* p : {&MinImage, &MinImageHL}) p->SetLeft(x.minimise);
  for (ui::TImage* p : {&BossKeyImage, &BossKeyImageHL}) p->SetLeft(x.bossKey);
  for (ui::TImage* p : {&RufBtn, &RufBtnHL}) p->SetLeft(x.refresh);
  for (ui::TImage* p : {&ClearBtn, &ClearBtnHL}) p->SetLeft(x.clearCache);
  for (ui::TImage* p : {&SerBtn, &SerBtnHL}) p->SetLeft(x.service);
  for (ui::TImage* p : {&ComBtn, &ComBtnHL}) p->SetLeft(x.community);
  for (ui::TImage* p : {&PayBtn, &PayBtnHL}) p->SetLeft(x.payment);
}

void TForm2::HideCloseButton() {
  // Set before the layout, which reads it both to hide the two close images and to compute the
  // other positions.
  CloseButtonHidden = true;
  LayoutTitleBar();
}

void TForm2::ShowCloseButton() {
  CloseButtonHidden = false;
  LayoutTitleBar();
}

// Switches between the normal size and the work area, then swaps the toggle's picture. From the
// constructor's FullMode = true, the first click restores the saved position and leaves false; the
// second saves the current position, fills the work area and leaves true.
void TForm2::NormalImageClick(ui::TObject*) {
  if (FullMode) {
    SetWidth(kNormalWidth);
    SetHeight(kNormalHeight);
    SetLeft(NormalLeft);
    SetTop(NormalTop);
    FormResize(nullptr);
    NmlFullImage.Show();
    NmlFullImageHL.Hide();
    NormalImage.Hide();
    NormalImageHL.Hide();
  } else {
    WorkAreaPlacement();
    NmlFullImage.Hide();
    NmlFullImageHL.Hide();
    NormalImage.Show();
    NormalImageHL.Hide();
  }
  FullMode = !FullMode;
}

void TForm2::FullScreenToggle() {
  // The height is the state: nonzero means the bar is showing and is to be folded away.
  if (GridPanel1.Height() != 0) {
    GridPanel1.SetHeight(0);
    // Comes after the height is zeroed, so the layout it runs already gives the browser the bar's
    // space.
    WorkAreaPlacement();
    FullMode = true;
  } else {
    GridPanel1.SetHeight(kTitleBarHeight);
  }
  Refresh();
  // Needed above all when the bar comes back: that branch changes only the panel's height, and the
  // browser must make room for it.
  FormResize(nullptr);
}

void TForm2::FormShow(ui::TObject*) { Refresh(); }

void TForm2::FormClose(ui::TObject*, ui::TCloseAction&) {
  // Both pointers are tested because either window may not have been created.
  if (Form1) Form1->Close();
  if (Form6) Form6->Close();
}

// Runs on the calling thread and returns when the walk through the cache is over; cookies stay.
void TForm2::PurgeCache() { PurgeUrlCache(); }

void TForm2::WndProc(ui::TMessage& message) {
  // The base class goes first, since the cases below amend or replace the result it leaves.
  TForm::WndProc(message);
  if (!built_) return;
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // Added with OR to keep the base class's bits; it asks the dialog handling to pass the arrow
      // keys on to this window.
      message.Result |= DLGC_WANTARROWS;
      break;
    case WM_NCHITTEST:
      // Whatever of the window's own surface no child covers is a caption.
      message.Result = HTCAPTION;
      break;
    case WM_WINDOWPOSCHANGING:
      // Windows sends this before the change takes effect, so the layout here still reads the
      // current client size. FormResize sets the bounds of children, not of the form, and so does
      // not bring this message about again.
      FormResize(nullptr);
      break;
    default:
      break;
  }
}
