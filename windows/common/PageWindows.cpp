#include "PageWindows.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/PageWindows.h"
#include "core/ProductNames.h"
#include "windows/browser/PageKeys.h"
#include "windows/browser/WebBrowser.h"
#include "windows/common/UserActions.h"
#include "windows/platform/Dpi.h"
#include "windows/platform/ComPtr.h"
#include "windows/platform/Handles.h"
#include "windows/platform/Variant.h"
#include "windows/platform/WebAddress.h"
#include "windows/ui/Application.h"
#include "windows/ui/ErrorReport.h"

namespace sljy::win::common {

namespace {

// Posted by a window to itself once it has closed: it is let go from outside its own handlers.
constexpr UINT kRelease = WM_APP + 1;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

void RegisterWindowClass(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = core::names::kPageWindowClass;
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) throw ui::Exception(L"The page window's class cannot be registered");
}

}  // namespace

// One window with its browser control; it lets itself go through its set when the player or its
// page closes it.
class PageWindows::PageWindow {
 public:
  PageWindow(PageWindows& set, HWND owner) : set_(set), owner_(owner) {
    RegisterWindowClass(&PageWindow::WindowProc);
    window_.reset(::CreateWindowExW(0, core::names::kPageWindowClass, L"", kStyle, 0, 0, 0, 0, owner, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr));
    if (!window_) throw ui::Exception(L"The page window cannot be created");
    ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (ui::Application) {
      ::SendMessageW(window_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ui::Application->Icon()));
      ::SendMessageW(window_.get(), WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(ui::Application->SmallIcon()));
      keys_.emplace(ui::Application);
      keys_->OnMessage = [this](MSG& msg, bool& handled) {
        browser::RoutePageKey(*browser_, msg, handled, browser::LeavingKeys::ToPage);
      };
    }
    Place();
    RECT client{};
    ::GetClientRect(window_.get(), &client);
    browser_.emplace(window_.get(), 0, 0, client.right, client.bottom);
    browser_->SetRegisterAsBrowser(true);
    browser_->OnBeforeNavigate2 = [this](ui::TObject*, IDispatch* disp, const VARIANT& url, const VARIANT&,
                                         const VARIANT&, const VARIANT&, const VARIANT&, bool& cancel) {
      // As in the game window: web pages and the blank page only; frames are the page's own.
      if (!browser_->IsTopLevel(disp)) return;
      const std::wstring address = platform::VariantText(url);
      if (address != L"about:blank" && !platform::IsWebAddress(address)) cancel = true;
    };
    browser_->OnNewWindow3 = [this](ui::TObject*, IDispatch** handedOver, bool& cancel, DWORD,
                                    const std::wstring&,
                                    const std::wstring& url) { set_.Open(url, handedOver, cancel); };
    browser_->OnTitleChange = [this](ui::TObject*, const std::wstring& text) {
      ::SetWindowTextW(window_.get(), text.c_str());
    };
    browser_->OnWindowClosing = [this](ui::TObject*, bool isChild, bool& cancel) {
      if (isChild) return;
      // The control only asks; the window is ours to close, once the control's call has returned.
      cancel = true;
      ::PostMessageW(window_.get(), WM_CLOSE, 0, 0);
    };
    browser_->OnWindowSetWidth = [this](ui::TObject*, long width) {
      requestedWidth_ = static_cast<int>(width);
      Place();
    };
    browser_->OnWindowSetHeight = [this](ui::TObject*, long height) {
      requestedHeight_ = static_cast<int>(height);
      Place();
    };
  }

  ~PageWindow() {
    keys_.reset();
    browser_.reset();
    if (window_) ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
  }

  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  HWND Handle() const noexcept { return window_.get(); }
  browser::TWebBrowser& Browser() noexcept { return *browser_; }

  void Show() { ::ShowWindow(window_.get(), SW_SHOWNORMAL); }

 private:
  // The size the page asked for as the page's own (the client area), or the default; no larger than
  // the work area of the owner's monitor, centred there.
  void Place() {
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    const RECT area = platform::MonitorWorkArea(owner_ ? owner_ : window_.get());
    const core::Bounds b =
        core::PageWindowPlacement(core::Rect{area.left, area.top, area.right, area.bottom},
                                  requestedWidth_ > 0 ? requestedWidth_ + frameWidth : 0,
                                  requestedHeight_ > 0 ? requestedHeight_ + frameHeight : 0);
    ::SetWindowPos(window_.get(), nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PageWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    bool handled = false;
    ui::Guarded([&] { handled = self->OnMessage(message, lParam); });
    return handled ? 0 : ::DefWindowProcW(window, message, wParam, lParam);
  }

  // True where the message is handled here, answered with 0.
  bool OnMessage(UINT message, LPARAM lParam) {
    switch (message) {
      case WM_SIZE:
        if (browser_) browser_->SetBounds(0, 0, LOWORD(lParam), HIWORD(lParam));
        return false;
      case WM_CLOSE:
        ::ShowWindow(window_.get(), SW_HIDE);
        ::PostMessageW(window_.get(), kRelease, 0, 0);
        return true;
      case kRelease:
        // Destroys this object: nothing of it is touched after.
        set_.Closed(this);
        return true;
      case WM_NCDESTROY:
        // Gone with its owner: the object follows when the set lets it go.
        (void)window_.release();
        return false;
      default:
        return false;
    }
  }

  PageWindows& set_;
  HWND owner_;
  platform::UniqueHwnd window_;
  std::optional<browser::TWebBrowser> browser_;
  std::optional<ui::TApplicationEvents> keys_;
  int requestedWidth_ = 0;
  int requestedHeight_ = 0;
};

PageWindows::PageWindows(HWND owner, std::wstring portalDomain)
    : owner_(owner), portalDomain_(std::move(portalDomain)) {}

PageWindows::~PageWindows() { CloseAll(); }

void PageWindows::Serve(browser::TWebBrowser& browser) {
  browser.OnNewWindow3 = [this](ui::TObject*, IDispatch** handedOver, bool& cancel, DWORD,
                                const std::wstring&,
                                const std::wstring& url) { Open(url, handedOver, cancel); };
}

void PageWindows::Open(const std::wstring& address, IDispatch** handedOver, bool& cancel) {
  switch (platform::NewWindowTargetFor(address, portalDomain_)) {
    case core::NewWindowTarget::ProgramWindow: {
      windows_.reserve(windows_.size() + 1);
      auto window = std::make_unique<PageWindow>(*this, owner_);
      const platform::ComPtr<IDispatch> control = window->Browser().Application();
      if (!control) {
        cancel = true;
        return;
      }
      window->Show();
      windows_.push_back(std::move(window));
      // The control takes a reference of its own.
      control->AddRef();
      *handedOver = control.get();
      cancel = false;
      return;
    }
    case core::NewWindowTarget::DefaultBrowser:
      cancel = true;
      OpenInDefaultBrowser(address);
      return;
    case core::NewWindowTarget::Refuse:
      cancel = true;
      return;
  }
}

void PageWindows::HideAll() {
  hidden_.clear();
  for (const auto& window : windows_) {
    if (!::IsWindowVisible(window->Handle())) continue;
    hidden_.push_back(window->Handle());
    ::ShowWindow(window->Handle(), SW_HIDE);
  }
}

void PageWindows::ShowAll() {
  for (const auto& window : windows_)
    if (std::find(hidden_.begin(), hidden_.end(), window->Handle()) != hidden_.end())
      ::ShowWindow(window->Handle(), SW_SHOWNA);
  hidden_.clear();
}

void PageWindows::CloseAll() {
  // Last opened first; a window's own handlers no longer run once the set holds none.
  std::vector<std::unique_ptr<PageWindow>> closing;
  closing.swap(windows_);
  hidden_.clear();
  while (!closing.empty()) closing.pop_back();
}

std::vector<HWND> PageWindows::Windows() const {
  std::vector<HWND> handles;
  for (const auto& window : windows_) handles.push_back(window->Handle());
  return handles;
}

browser::TWebBrowser* PageWindows::BrowserOf(HWND handle) const {
  for (const auto& window : windows_)
    if (window->Handle() == handle) return &window->Browser();
  return nullptr;
}

void PageWindows::Closed(PageWindow* window) noexcept {
  const auto found = std::find_if(windows_.begin(), windows_.end(),
                                  [window](const auto& owned) { return owned.get() == window; });
  if (found == windows_.end()) return;
  // Out of the set first, so that nothing it calls while going finds it there.
  std::unique_ptr<PageWindow> closing = std::move(*found);
  windows_.erase(found);
  std::erase(hidden_, closing->Handle());
}

}  // namespace sljy::win::common
