// The launcher window: the portal's mini home page in a skinned 1200x700 window.
#pragma once

#include <string>

#include "core/GameFlows.h"
#include "core/LoginStart.h"
#include "windows/browser/WebBrowser.h"
#include "windows/common/PageWindows.h"
#include "windows/common/Peers.h"
#include "windows/platform/HttpClient.h"
#include "windows/ui/Application.h"
#include "windows/ui/Controls.h"

namespace sljy::win::launcher {

class LauncherWindow : public ui::TForm, private core::HandOffSteps<std::wstring> {
 public:
  LauncherWindow(ui::TApplication* owner, const common::WindowPeers& peers);

  // Controls, in the form's order: a later one lies above an earlier one.
  ui::TImage Skin;  // never shown: it holds the skin picture for the backdrop
  ui::TImage GameSiteButtonLit;
  ui::TImage GameSiteButton;
  ui::TImage QuitButtonLit;
  ui::TImage QuitButton;
  ui::TImage MinimiseButtonLit;
  ui::TImage MinimiseButton;
  ui::TImage PaymentButtonLit;
  ui::TImage PaymentButton;
  ui::TImage ServiceButtonLit;
  ui::TImage ServiceButton;
  ui::TImage HomeButtonLit;
  ui::TImage HomeButton;
  ui::TImage ClearCacheButtonLit;
  ui::TImage ClearCacheButton;
  ui::TImage CommunityButtonLit;
  ui::TImage CommunityButton;
  browser::TWebBrowser Browser;
  ui::TApplicationEvents ApplicationEvents;  // the page's keys: Tab, Delete, Ctrl+C/V/X/A, Enter
  common::PageWindows OpenedPages;           // the portal's pages its page opened

  std::wstring HomeUrl;
  std::wstring PlayPathText;
  std::wstring PlayGameText;

  // The feature-control value of a browser feature for this executable's file name.
  static void SetPermissions(const std::wstring& feature, int value);
  static int GetPermissions(const std::wstring& feature);
  static constexpr int DefaultEmulation = 7000;
  // Removes this executable's feature-control values when its file name carries a login key.
  static void RemoveKeyedPermissions() noexcept;

  // Fills the backdrop with the skin, puts it under this window and cuts holes for the browser
  // and the buttons. Runs on every paint.
  void UpdateBackdrop();

  // Opens the address in the game window over the work area and hides this window.
  void GameWindowHandOff(const std::wstring& address);

  // With a login key in this executable's file name, asks the portal's service for the login
  // address, off this thread, and opens it in the game window when the answer comes. This window
  // stays hidden until then and shows only when the answer has no address; a failed request
  // shows the error box and ends the program.
  void StartGameByKey();
  // The same for another executable file name: a later start by key handed to this launcher, which
  // takes the place of a request that has not answered. A failed request shows the error box.
  void StartGameByKey(const std::wstring& executableFileName);

  void BrowserBeforeNavigate2(ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL,
                              const VARIANT& Flags, const VARIANT& TargetFrameName, const VARIANT& PostData,
                              const VARIANT& Headers, bool& Cancel);
  void BrowserDocumentComplete(ui::TObject* ASender, IDispatch* pDisp, const VARIANT& URL);
  // Takes the page body's margins away and lends the page's title to the game window.
  void TidyDocument(IDispatch* document);

  void RoutePageKeys(MSG& Msg, bool& Handled);
  void FormShow(ui::TObject* Sender);
  void FormHide(ui::TObject* Sender);
  void FormPaint(ui::TObject* Sender);

  void Quit(ui::TObject* Sender);
  void Minimise(ui::TObject* Sender);
  void OpenGameSite(ui::TObject* Sender);
  void OpenPayment(ui::TObject* Sender);
  void OpenCommunity(ui::TObject* Sender);
  void OpenService(ui::TObject* Sender);
  void GoHome(ui::TObject* Sender);
  void ClearCache(ui::TObject* Sender);

 protected:
  void PaintBackground(HDC dc, const RECT& client) const override;
  void WndProc(ui::TMessage& message) override;

 private:
  // The steps of the hand-off.
  void ShowGameOverWorkArea() override;
  void OpenInGame(const std::wstring& address) override;
  void HideLauncher() override { Hide(); }
  void GameStarted() override {}  // the hot keys are the whole run's here

  // What the backdrop was last given, so that a paint that changes none of it gives it nothing again
  // (the first paint follows the show's update at once).
  struct BackdropContent {
    HWND window = nullptr;
    HBITMAP skin = nullptr;
    RECT bounds{};  // on the screen
    bool operator==(const BackdropContent& other) const noexcept;
  };
  struct BackdropHoles {
    HWND window = nullptr;
    RECT client{};
    RECT holes[9]{};  // the browser's and the eight buttons'
    bool operator==(const BackdropHoles& other) const noexcept;
  };

  // Starts the request for the file name's key, if it has one.
  void AskLoginAddress(const std::wstring& executableFileName, bool forStart);
  // A request's end, told by its thread under its ticket.
  void LoginAnswered(WPARAM ticket);

  const common::WindowPeers& peers_;
  core::LoginRequests<platform::BackgroundHttpGet> logins_;
  BackdropContent backdropContent_;
  BackdropHoles backdropHoles_;
};

}  // namespace sljy::win::launcher
