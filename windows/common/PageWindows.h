// The windows a page opens (window.open, a link or a form with a target). A page of the portal, which
// needs the player's login, shows in a plain window of the program whose browser control is handed
// to the opener's, so that both share the session and script one another (window.opener,
// postMessage); a web page elsewhere goes to the default browser; anything else opens nothing.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string>
#include <vector>

namespace sljy::win::browser {
class TWebBrowser;
}

namespace sljy::win::common {

class PageWindows {
 public:
  // The windows stand centred on the monitor of `owner`, above it, and go with it. `portalDomain`: the
  // pages below it are the portal's (the window units hold the portal's addresses, not this one).
  PageWindows(HWND owner, std::wstring portalDomain);
  ~PageWindows();
  PageWindows(const PageWindows&) = delete;
  PageWindows& operator=(const PageWindows&) = delete;

  // Gives a browser control's new-window requests to this set, its own windows' included.
  void Serve(browser::TWebBrowser& browser);

  // What a new-window request for the address becomes: a window of ours handed over through
  // `handedOver` (a reference the control takes), the default browser, or nothing (`cancel`).
  void Open(const std::wstring& address, IDispatch** handedOver, bool& cancel);

  // The boss key hides them with the game window and brings them back with it.
  void HideAll();
  void ShowAll();
  void CloseAll();

  // The windows open now, first opened first.
  std::vector<HWND> Windows() const;
  browser::TWebBrowser* BrowserOf(HWND window) const;

 private:
  class PageWindow;
  void Closed(PageWindow* window) noexcept;

  HWND owner_;
  std::wstring portalDomain_;
  std::vector<std::unique_ptr<PageWindow>> windows_;
  std::vector<HWND> hidden_;  // those the last HideAll hid
};

}  // namespace sljy::win::common
