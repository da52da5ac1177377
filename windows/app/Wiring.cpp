/*
 * Turns the calls windows make on each other into calls on whichever window exists at that moment.
 * Each link implements one peer interface and keeps only a reference to ProgramWindows, asking it
 * for the window anew in each call; with the window missing, the call does nothing or answers
 * false or null. The links are made before the windows, which receive them as peers on creation,
 * and they still stand while the destructor takes the windows down.
 */
#include "Wiring.h"

#include "core/LoginKey.h"

#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/platform/StartupTrace.h"

namespace sljy::win::app {

class ProgramWindows::LauncherLink final : public common::LauncherPeer {
 public:
  explicit LauncherLink(const ProgramWindows& windows) : windows_(windows) {}

  void Show() override {
    if (auto* launcher = windows_.Launcher()) launcher->Show();
  }
  void Hide() override {
    if (auto* launcher = windows_.Launcher()) launcher->Hide();
  }
  void Close() override {
    if (auto* launcher = windows_.Launcher()) launcher->Close();
  }
  void MoveTo(int left, int top) override {
    auto* launcher = windows_.Launcher();
    if (!launcher) return;
    launcher->SetTop(top);
    launcher->SetLeft(left);
  }
  void StartGameByKey() override {
    if (auto* launcher = windows_.Launcher()) launcher->StartGameByKey();
  }
  // Handles a later start of the program, told apart by its file name. One with a login key goes
  // to the launcher alone and leaves the windows as they are; any other brings the program back
  // into view.
  void StartedAgain(const std::wstring& executableFileName) override {
    auto* launcher = windows_.Launcher();
    if (core::LoginKeyFromFileName(executableFileName)) {
      if (launcher) launcher->StartGameByKey(executableFileName);
      return;
    }
    // The taskbar host carries every other window: minimised, it hides them all.
    if (auto* host = windows_.TaskbarHost(); host && ::IsIconic(host->Handle()))
      ::ShowWindow(host->Handle(), SW_RESTORE);
    // The game window comes before the launcher. Visibility is tested after the restore from the
    // tray, so a game window that restore makes visible gets the foreground and the launcher stays
    // as it was.
    if (auto* game = windows_.Game()) {
      if (game->InTray()) game->RestoreFromTray();
      if (game->Visible()) {
        ::SetForegroundWindow(game->Handle());
        return;
      }
    }
    // Reached when the game window is missing or still not visible.
    if (!launcher) return;
    launcher->Show();
    ::SetForegroundWindow(launcher->Handle());
  }
  void ShowWithPage(const std::wstring& address) override {
    auto* launcher = windows_.Launcher();
    if (!launcher) return;
    launcher->Show();
    launcher->Browser.Navigate(address);
  }
  void RefreshPageIfVisible() override {
    if (auto* launcher = windows_.Launcher(); launcher && launcher->Visible()) launcher->Browser.Refresh();
  }

 private:
  const ProgramWindows& windows_;
};

class ProgramWindows::GameLink final : public common::GamePeer {
 public:
  explicit GameLink(const ProgramWindows& windows) : windows_(windows) {}

  // True for a hidden game window as well: it tells that the window was made, not that it is on
  // the screen.
  bool Exists() const override { return windows_.Game() != nullptr; }
  void ShowOverWorkArea() override {
    auto* game = windows_.Game();
    if (!game) return;
    game->Show();
    game->WorkAreaPlacement();
  }
  void Navigate(const std::wstring& address) override {
    if (auto* game = windows_.Game()) game->Browser.Navigate(address);
  }
  void SetFullScreen() override {
    if (auto* game = windows_.Game()) game->Browser.SetFullScreen(true);
  }
  void SetTitle(const std::wstring& title) override {
    if (auto* game = windows_.Game()) game->TitleLabel.SetCaption(title);
  }
  void PurgeCache() override {
    if (auto* game = windows_.Game()) game->PurgeCache();
  }
  void RefreshPageIfVisible() override {
    if (auto* game = windows_.Game(); game && game->Visible()) game->Browser.Refresh();
  }

 private:
  const ProgramWindows& windows_;
};

class ProgramWindows::BackdropLink final : public common::BackdropPeer {
 public:
  explicit BackdropLink(const ProgramWindows& windows) : windows_(windows) {}

  HWND Window() const override {
    auto* backdrop = windows_.Backdrop();
    return backdrop ? backdrop->Handle() : nullptr;
  }
  void Show() override {
    if (auto* backdrop = windows_.Backdrop()) backdrop->Show();
  }
  void Hide() override {
    if (auto* backdrop = windows_.Backdrop()) backdrop->Hide();
  }

 private:
  const ProgramWindows& windows_;
};

class ProgramWindows::TaskbarHostLink final : public common::TaskbarHostPeer {
 public:
  explicit TaskbarHostLink(const ProgramWindows& windows) : windows_(windows) {}

  void Show() override {
    if (auto* host = windows_.TaskbarHost()) host->Show();
  }
  void Hide() override {
    if (auto* host = windows_.TaskbarHost()) host->Hide();
  }
  void Minimise() override {
    if (auto* host = windows_.TaskbarHost()) host->SetWindowState(ui::TWindowState::wsMinimized);
  }
  void Close() override {
    if (auto* host = windows_.TaskbarHost()) host->Close();
  }

 private:
  const ProgramWindows& windows_;
};

// The links receive *this before the window pointers are initialised, so their constructors may
// only store the reference and must not ask for a window yet.
ProgramWindows::ProgramWindows(ui::TApplication& application, bool withGameWindow)
    : launcherLink_(std::make_unique<LauncherLink>(*this)),
      gameLink_(std::make_unique<GameLink>(*this)),
      backdropLink_(std::make_unique<BackdropLink>(*this)),
      taskbarHostLink_(std::make_unique<TaskbarHostLink>(*this)),
      peers_{*launcherLink_, *gameLink_, *backdropLink_, *taskbarHostLink_} {
  // Each pointer is set only after MakeForm has returned. A peer call for a window still being
  // made therefore finds null and does nothing, which is why a window can rely only on those made
  // before it.
  taskbarHost_ = application.MakeForm<hostwindows::TaskbarHost>(peers_);
  platform::StartupMark("taskbar host window");
  backdrop_ = application.MakeForm<hostwindows::Backdrop>(peers_);
  platform::StartupMark("backdrop window");
  launcher_ = application.MakeForm<launcher::LauncherWindow>(peers_);
  platform::StartupMark("launcher window shown");
  // The player sees the launcher while the hidden game window is made, not after.
  ::UpdateWindow(launcher_->Handle());
  // Leaving here keeps game_ null for good, so GameLink::Exists stays false, and no start by key
  // is asked for.
  if (!withGameWindow) return;
  game_ = application.MakeForm<game::GameWindow>(peers_);
  platform::StartupMark("game window");
  // A start by key asks for its game now; the answer hands it over to the game window later.
  launcher_->StartGameByKey();
}

ProgramWindows::~ProgramWindows() {
  // reset() lets the others see a window as gone before it is destroyed.
  game_.reset();
  // While the launcher goes, its calls to the game window already find null, but the backdrop and
  // the taskbar host can still be reached.
  launcher_.reset();
  backdrop_.reset();
  taskbarHost_.reset();
}

}  // namespace sljy::win::app
