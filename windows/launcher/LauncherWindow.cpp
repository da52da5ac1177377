#include "LauncherWindow.h"

#include <mshtml.h>
#include <urlmon.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>

#include "windows/browser/FeatureControl.h"
#include "windows/browser/HtmlDocument.h"
#include "windows/browser/PageKeys.h"
#include "windows/common/UserActions.h"
#include "core/LoginKey.h"
#include "core/LoginStart.h"
#include "core/PathText.h"
#include "core/PortalAddresses.h"
#include "core/PortalRules.h"
#include "core/ProductNames.h"
#include "core/Texts.h"
#include "windows/platform/AnsiText.h"
#include "windows/platform/CodePage.h"
#include "windows/platform/HttpClient.h"
#include "windows/platform/Shell.h"
#include "windows/platform/StartupTrace.h"
#include "windows/platform/Variant.h"
#include "windows/platform/WebAddress.h"

namespace sljy::win::launcher {

namespace {

// Posted by a login request's thread when it has ended; WPARAM is its ticket.
constexpr UINT kLoginAnswered = WM_APP + 0x20;

core::ScaledBounds BrowserBoundsAt(int dpi) { return core::ScaleBounds(art::LauncherPage, dpi); }

// The running executable's file name: the feature values' name, and the carrier of a login key.
std::wstring ExecutableFileName() { return core::ExtractFileName(platform::ModuleFileName()); }

// The browser is made before the form's constructor body runs: its place at the form's DPI. The
// browser reads the feature values once a process, as its first control comes up, and a keyed start
// has none left from the run before: they are stored first.
browser::TWebBrowser MakeBrowser(const ui::TForm& form) {
  platform::StartupMark("launcher pictures");
  browser::WriteFeatureValues(ExecutableFileName());
  browser::SwitchOnProcessFeatures();
  platform::StartupMark("feature-control registry");
  const core::ScaledBounds b = BrowserBoundsAt(form.Dpi());
  return browser::TWebBrowser(form.Handle(), b.left, b.top, b.width, b.height);
}

}  // namespace

LauncherWindow::LauncherWindow(ui::TApplication* owner, const common::WindowPeers& peers)
    : TForm(owner, {.ClassName = core::names::kLauncherClass,
                    .Caption = core::Wide(core::texts::kProgramName),
                    .ClientWidth = art::LauncherSize.width,
                    .ClientHeight = art::LauncherSize.height,
                    .Position = ui::TPosition::poScreenCenter,
                    // The window itself is see-through; its skin is drawn by the backdrop behind it.
                    .Color = ui::clFuchsia,
                    .TransparentColor = true,
                    .TransparentColorValue = ui::clFuchsia,
                    .DoubleBuffered = true,
                    // A start by key shows the game, or this window only once the service has
                    // answered without a login address.
                    .Visible = !core::LoginKeyFromFileName(ExecutableFileName()),
                    .FitToWorkArea = true}),
      Skin(this, {.Picture = art::LauncherSkin,
                  .Visible = false,
                  .Stretch = true,
                  .AutoSize = true,
                  .Center = true}),
      GameSiteButtonLit(this, {.Picture = art::GameSiteButtonLit, .Stretch = true}),
      GameSiteButton(this, {.Picture = art::GameSiteButton, .Stretch = true}),
      QuitButtonLit(this, {.Picture = art::QuitButtonLit,
                           .Visible = false,
                           .Stretch = true,
                           .AutoSize = true,
                           .Transparent = true}),
      QuitButton(this, {.Picture = art::QuitButton, .Stretch = true, .AutoSize = true, .Transparent = true}),
      MinimiseButtonLit(
          this, {.Picture = art::MinimiseButtonLit, .Visible = false, .Stretch = true, .AutoSize = true}),
      MinimiseButton(this, {.Picture = art::MinimiseButton, .Stretch = true, .AutoSize = true}),
      PaymentButtonLit(this, {.Picture = art::PaymentButtonLit, .Stretch = true}),
      PaymentButton(this, {.Picture = art::PaymentButton, .Stretch = true}),
      ServiceButtonLit(this, {.Picture = art::ServiceButtonLit, .Stretch = true}),
      ServiceButton(this, {.Picture = art::ServiceButton, .Stretch = true}),
      HomeButtonLit(this, {.Picture = art::HomeButtonLit}),
      HomeButton(this, {.Picture = art::HomeButton}),
      ClearCacheButtonLit(this, {.Picture = art::ClearCacheButtonLit}),
      ClearCacheButton(this, {.Picture = art::ClearCacheButton}),
      CommunityButtonLit(this, {.Picture = art::CommunityButtonLit, .Stretch = true}),
      CommunityButton(this, {.Picture = art::CommunityButton, .Stretch = true}),
      Browser(MakeBrowser(*this)),
      ApplicationEvents(owner),
      OpenedPages(Handle(), core::PortalDomain.wide),
      peers_(peers) {
  OnShow = [this](ui::TObject* sender) { FormShow(sender); };
  OnDpiChanged = [this](ui::TObject*) {
    const core::ScaledBounds b = BrowserBoundsAt(Dpi());
    Browser.SetBounds(b.left, b.top, b.width, b.height);
    Browser.ZoomToDpi(Dpi());
    Invalidate();  // the paint gives the backdrop the skin at the new size
  };
  OnHide = [this](ui::TObject* sender) { FormHide(sender); };
  OnPaint = [this](ui::TObject* sender) { FormPaint(sender); };
  Browser.OnBeforeNavigate2 = [this](ui::TObject* sender, IDispatch* disp, const VARIANT& url,
                                     const VARIANT& flags, const VARIANT& target, const VARIANT& postData,
                                     const VARIANT& headers, bool& cancel) {
    BrowserBeforeNavigate2(sender, disp, url, flags, target, postData, headers, cancel);
  };
  Browser.OnDocumentComplete = [this](ui::TObject* sender, IDispatch* disp, const VARIANT& url) {
    BrowserDocumentComplete(sender, disp, url);
  };
  OpenedPages.Serve(Browser);
  auto bind = [this](void (LauncherWindow::*handler)(ui::TObject*)) {
    return [this, handler](ui::TObject* sender) { (this->*handler)(sender); };
  };
  ui::BindHoverPair(QuitButton, QuitButtonLit, {.OnClick = bind(&LauncherWindow::Quit)});
  ui::BindHoverPair(MinimiseButton, MinimiseButtonLit, {.OnClick = bind(&LauncherWindow::Minimise)});
  ui::BindHoverPair(GameSiteButton, GameSiteButtonLit, {.OnClick = bind(&LauncherWindow::OpenGameSite)});
  ui::BindHoverPair(PaymentButton, PaymentButtonLit, {.OnClick = bind(&LauncherWindow::OpenPayment)});
  ui::BindHoverPair(CommunityButton, CommunityButtonLit, {.OnClick = bind(&LauncherWindow::OpenCommunity)});
  ui::BindHoverPair(ServiceButton, ServiceButtonLit, {.OnClick = bind(&LauncherWindow::OpenService)});
  ui::BindHoverPair(HomeButton, HomeButtonLit, {.OnClick = bind(&LauncherWindow::GoHome)});
  ui::BindHoverPair(ClearCacheButton, ClearCacheButtonLit, {.OnClick = bind(&LauncherWindow::ClearCache)});

  platform::StartupMark("launcher browser control");
  HomeUrl.clear();
  PlayPathText.clear();
  PlayGameText.clear();
  Browser.Navigate(L"about:blank");
  PlayPathText = core::PlayPathMarker.wide;
  PlayGameText = core::PlayGameMarker.wide;
  HomeUrl = core::PortalHomeUrl.wide;
  Browser.Navigate(HomeUrl);
  platform::StartupMark("launcher home page asked for");
  const core::ScaledBounds browserBounds = BrowserBoundsAt(Dpi());
  Browser.SetBounds(browserBounds.left, browserBounds.top, browserBounds.width, browserBounds.height);
  ApplicationEvents.OnMessage = [this](MSG& msg, bool& handled) { RoutePageKeys(msg, handled); };
}

void LauncherWindow::RoutePageKeys(MSG& Msg, bool& Handled) {
  browser::RoutePageKey(Browser, Msg, Handled, browser::LeavingKeys::ToPage);
}

void LauncherWindow::SetPermissions(const std::wstring& feature, int value) {
  const browser::FeatureSetting setting{feature.c_str(), value};
  browser::WriteFeatureValues(ExecutableFileName(), std::span(&setting, 1));
}

int LauncherWindow::GetPermissions(const std::wstring& feature) {
  return browser::ReadFeatureValue(feature, ExecutableFileName()).value_or(DefaultEmulation);
}

void LauncherWindow::RemoveKeyedPermissions() noexcept {
  try {
    const std::wstring name = ExecutableFileName();
    // The key is a credential: it must not outlive the run in the registry. Plain names keep theirs.
    if (core::LoginKeyFromFileName(name)) browser::RemoveFeatureValues(std::span(&name, 1));
  } catch (...) {
    // Only memory can run out here, on the way out; there is no one left to tell.
  }
}

void LauncherWindow::WndProc(ui::TMessage& message) {
  // Shown or hidden, by itself or with the taskbar host: the backdrop is given everything anew at
  // the next update rather than trusted to have kept it.
  if (message.Msg == WM_SHOWWINDOW) {
    backdropContent_ = {};
    backdropHoles_ = {};
    // Its pages' windows go and come back with it.
    if (message.WParam)
      OpenedPages.ShowAll();
    else
      OpenedPages.HideAll();
  }
  TForm::WndProc(message);
  if (message.Msg == kLoginAnswered) {
    ui::Guarded([&] { LoginAnswered(message.WParam); });
    return;
  }
  // The session is ending (logoff, shutdown, an update's restart): Windows may end this process at
  // any moment once the message returns, long before the loop would.
  if (message.Msg == WM_ENDSESSION && message.WParam) RemoveKeyedPermissions();
}

void LauncherWindow::UpdateBackdrop() {
  const auto& skin = Skin.Picture();
  const HWND backdrop = peers_.backdrop.Window();
  if (skin && backdrop) {
    // The picture is kept premultiplied at the window's size, so each paint only hands it to the
    // window system, and only when the picture, place or size differ from what the backdrop shows.
    const HBITMAP bitmap = skin->BitmapFor(Width(), Height(), Dpi());
    const BackdropContent content{backdrop, bitmap, RECT{Left(), Top(), Left() + Width(), Top() + Height()}};
    if (!(content == backdropContent_)) {
      backdropContent_ = {};
      const platform::UniqueHdc source(::CreateCompatibleDC(nullptr));
      const platform::SelectScope selection(source.get(), bitmap);
      POINT destination{content.bounds.left, content.bounds.top};
      SIZE size{Width(), Height()};
      POINT origin{0, 0};
      BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      if (::UpdateLayeredWindow(backdrop, nullptr, &destination, &size, source.get(), &origin, 0, &blend,
                                ULW_ALPHA))
        backdropContent_ = content;
    }
  }
  BringToFront();
  if (!backdrop) return;
  const RECT browserRect{Browser.Left(), Browser.Top(), Browser.Left() + Browser.Width(),
                         Browser.Top() + Browser.Height()};
  const BackdropHoles holes{
      backdrop,
      RECT{0, 0, ClientWidth(), ClientHeight()},
      {browserRect, MinimiseButton.BoundsRect(), QuitButton.BoundsRect(), GameSiteButton.BoundsRect(),
       PaymentButton.BoundsRect(), CommunityButton.BoundsRect(), ServiceButton.BoundsRect(),
       ClearCacheButton.BoundsRect(), HomeButton.BoundsRect()}};
  if (holes == backdropHoles_) return;
  backdropHoles_ = {};
  platform::UniqueRgn region(::CreateRectRgnIndirect(&holes.client));
  for (const RECT& hole : holes.holes) {
    const platform::UniqueRgn cut(::CreateRectRgnIndirect(&hole));
    ::CombineRgn(region.get(), region.get(), cut.get(), RGN_XOR);
  }
  // The window system owns the region from here on.
  if (::SetWindowRgn(backdrop, region.get(), TRUE)) {
    static_cast<void>(region.release());
    backdropHoles_ = holes;
  }
}

bool LauncherWindow::BackdropContent::operator==(const BackdropContent& other) const noexcept {
  return window == other.window && skin == other.skin && ::EqualRect(&bounds, &other.bounds);
}

bool LauncherWindow::BackdropHoles::operator==(const BackdropHoles& other) const noexcept {
  return window == other.window && ::EqualRect(&client, &other.client) &&
         std::equal(std::begin(holes), std::end(holes), std::begin(other.holes),
                    [](const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; });
}

// The window buttons' rounded corners are partly transparent. Blended over the key colour they would
// be neither key nor picture and show as a pink fringe; the backdrop has holes there, so nothing of
// the skin lies under them either. Under those pictures this window carries the skin itself, and
// the corners blend over it as they would over the backdrop. The skin is premultiplied: where it
// were not opaque it would darken towards black, never towards the key.
void LauncherWindow::PaintBackground(HDC dc, const RECT& client) const {
  TForm::PaintBackground(dc, client);
  const auto& skin = Skin.Picture();
  if (!skin) return;
  const platform::UniqueHdc source(::CreateCompatibleDC(dc));
  const platform::SelectScope selection(source.get(), skin->BitmapFor(Width(), Height(), Dpi()));
  for (const ui::TImage* button : {&MinimiseButton, &QuitButton}) {
    const RECT r = button->BoundsRect();
    ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source.get(), r.left, r.top, SRCCOPY);
  }
}

void LauncherWindow::GameWindowHandOff(const std::wstring& address) {
  core::HandOffToGame<std::wstring>(*this, address);
}

void LauncherWindow::ShowGameOverWorkArea() {
  // The game window is what the player sees: the message loop no longer shows the main window.
  ui::Application->ShowMainForm = false;
  peers_.game.ShowOverWorkArea();
}

void LauncherWindow::OpenInGame(const std::wstring& address) {
  peers_.game.Navigate(address);
  peers_.game.SetFullScreen();
}

void LauncherWindow::BrowserBeforeNavigate2(ui::TObject*, IDispatch*, const VARIANT& URL, const VARIANT&,
                                            const VARIANT&, const VARIANT&, const VARIANT&, bool& Cancel) {
  const std::wstring address = platform::VariantText(URL);
  // The portal's play page never opens here: it goes to the game window. Anything else with the
  // marker, on another host or scheme, is an ordinary navigation of this window.
  if (!core::CarriesPlayMarker<wchar_t>(address, PlayPathText, PlayGameText)) return;
  if (!peers_.game.Exists()) return;
  const std::optional<std::wstring> page = platform::PortalPageAddress(address, core::PortalDomain.wide);
  if (!page) return;
  Cancel = true;
  GameWindowHandOff(*page);
}

void LauncherWindow::BrowserDocumentComplete(ui::TObject*, IDispatch* pDisp, const VARIANT&) {
  if (Browser.IsTopLevel(pDisp)) Browser.ZoomToDpi(Dpi());
  // Always the top-level document, whichever frame completed.
  TidyDocument(Browser.Document().get());
}

void LauncherWindow::TidyDocument(IDispatch* document) {
  const auto html = browser::QueryDual(document, IID_IHTMLDocument2);
  const auto body = browser::GetObjectProperty(html.get(), L"body");
  const auto style = browser::GetObjectProperty(body.get(), L"style");
  if (!style) return;
  if (const auto title = browser::GetTextProperty(html.get(), L"title")) peers_.game.SetTitle(*title);
  const platform::Variant zero = platform::Variant::Int32(0);
  for (const wchar_t* margin : {L"marginTop", L"marginLeft", L"marginBottom", L"marginRight"})
    browser::PutProperty(style.get(), margin, zero.get());
}

void LauncherWindow::StartGameByKey() { AskLoginAddress(ExecutableFileName(), true); }

void LauncherWindow::StartGameByKey(const std::wstring& executableFileName) {
  AskLoginAddress(executableFileName, false);
}

void LauncherWindow::AskLoginAddress(const std::wstring& executableFileName, bool forStart) {
  const std::optional<std::wstring> key = core::LoginKeyFromFileName(executableFileName);
  if (!key) return;
  const std::wstring request = core::LoginRequestAddress(core::LoginUrlApi.wide, *key);
  const auto start = [&](core::LoginRequests<platform::BackgroundHttpGet>::Ticket ticket) {
    return platform::BackgroundHttpGet::Start(request, Handle(), kLoginAnswered, static_cast<WPARAM>(ticket));
  };
  if (forStart)
    logins_.BeginForStart(start);
  else
    logins_.Begin(start);
}

void LauncherWindow::LoginAnswered(WPARAM ticket) {
  const std::optional<platform::BackgroundHttpGet> request = logins_.Take(ticket);
  if (!request) return;  // a later start took its place
  std::optional<std::wstring> page;
  std::exception_ptr failure;
  try {
    // The reply is read as text in the ANSI code page and turned back, which cuts it at a zero byte.
    page = core::LoginAddressFromReply(
        platform::UnicodeToAnsi(platform::AnsiToWide(request->Result()).c_str()), [](const std::string& url) {
          return platform::PortalPageAddress(
              platform::AnsiToUnicode(url.data(), static_cast<int>(url.size())), core::PortalDomain.wide);
        });
  } catch (...) {
    failure = std::current_exception();
  }
  const core::LoginAnswer answer = failure ? core::LoginAnswer::Failed
                                   : page  ? core::LoginAnswer::Address
                                           : core::LoginAnswer::NoAddress;
  switch (logins_.Answered(answer)) {
    case core::LoginStep::OpenGame:
      return GameWindowHandOff(*page);
    case core::LoginStep::ShowLauncher:
      return Show();
    case core::LoginStep::Nothing:
      return;
    case core::LoginStep::Report:
      std::rethrow_exception(failure);
    case core::LoginStep::ReportAndEnd:
      // The start waited for this answer alone: as a start-up that failed, it ends after the box.
      ui::Guarded([&] { std::rethrow_exception(failure); });
      ui::Application->Terminate();
      return;
  }
}

// Runs before this window is on the screen. The backdrop gets its skin now, not at the first paint: a
// layered window is only put on the screen at its first content, and where the window system then
// stacks it on top (Wine maps a new window for it), a paint after this window is up would leave the
// skin over the buttons and the page while both windows still count as in the right order.
void LauncherWindow::FormShow(ui::TObject*) {
  logins_.LauncherShown();
  UpdateBackdrop();
  platform::StartupMark("backdrop skin");
  peers_.backdrop.Show();
}

void LauncherWindow::FormHide(ui::TObject*) { peers_.backdrop.Hide(); }

void LauncherWindow::FormPaint(ui::TObject*) {
  UpdateBackdrop();
  platform::StartupMark("launcher paint");  // the skin is on the screen
}

void LauncherWindow::Quit(ui::TObject*) {
  if (!common::Confirmed(core::Wide(core::texts::kConfirmQuit))) return;
  Close();
  peers_.taskbarHost.Close();
}

void LauncherWindow::Minimise(ui::TObject*) { peers_.taskbarHost.Minimise(); }

void LauncherWindow::OpenGameSite(ui::TObject*) { common::OpenInDefaultBrowser(core::GameSiteUrl.wide); }
void LauncherWindow::OpenPayment(ui::TObject*) { common::OpenInDefaultBrowser(core::PaymentUrl.wide); }
void LauncherWindow::OpenCommunity(ui::TObject*) { common::OpenInDefaultBrowser(core::CommunityUrl.wide); }
void LauncherWindow::OpenService(ui::TObject*) { common::OpenInDefaultBrowser(core::ServiceUrl.wide); }

void LauncherWindow::GoHome(ui::TObject*) { Browser.Navigate(HomeUrl); }

void LauncherWindow::ClearCache(ui::TObject*) {
  if (!common::Confirmed(core::Wide(core::texts::kConfirmPurge))) return;
  peers_.game.PurgeCache();
}

}  // namespace sljy::win::launcher
