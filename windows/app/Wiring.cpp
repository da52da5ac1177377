#include "Wiring.h"

#include "core/LoginKey.h"

#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/platform/StartupTrace.h"

namespace sljy::win::app {
namespace {

class Launcher final : public common::LauncherPeer {
 public:
  void Show() override {
    if (launcher::Form1) launcher::Form1->Show();
  }
  void Hide() override {
    if (launcher::Form1) launcher::Form1->Hide();
  }
  void Close() override {
    if (launcher::Form1) launcher::Form1->Close();
  }
  void MoveTo(int left, int top) override {
    if (!launcher::Form1) return;
    launcher::Form1->SetTop(top);
    launcher::Form1->SetLeft(left);
  }
  void StartGameByKey() override {
    if (launcher::Form1) launcher::Form1->StartGameByKey();
  }
  void StartedAgain(const std::wstring& executableFileName) override {
    if (core::LoginKeyFromFileName(executableFileName)) {
      if (launcher::Form1) launcher::Form1->StartGameByKey(executableFileName);
      return;
    }
    // The taskbar host carries every other window: minimised, it hides them all.
    if (hostwindows::Form6 && ::IsIconic(hostwindows::Form6->Handle()))
      ::ShowWindow(hostwindows::Form6->Handle(), SW_RESTORE);
    if (game::Form2 && game::Form2->InTray()) game::Form2->RestoreFromTray();
    if (game::Form2 && game::Form2->Visible()) {
      ::SetForegroundWindow(game::Form2->Handle());
      return;
    }
    if (!launcher::Form1) return;
    launcher::Form1->Show();
    ::SetForegroundWindow(launcher::Form1->Handle());
  }
  void ShowWithPage(const std::wstring& address) override {
    if (!launcher::Form1) return;
    launcher::Form1->Show();
    launcher::Form1->Browser.Navigate(address);
  }
  void RefreshPageIfVisible() override {
    if (launcher::Form1 && launcher::Form1->Visible()) launcher::Form1->Browser.Refresh();
  }
};

class Game final : public common::GamePeer {
 public:
  bool Exists() const override { return game::Form2 != nullptr; }
  void ShowOverWorkArea() override {
    if (!game::Form2) return;
    game::Form2->Show();
    game::Form2->WorkAreaPlacement();
  }
  void Navigate(const std::wstring& address) override {
    if (game::Form2) game::Form2->Browser.Navigate(address);
  }
  void SetFullScreen() override {
    if (game::Form2) game::Form2->Browser.SetFullScreen(true);
  }
  void SetTitle(const std::wstring& title) override {
    if (game::Form2) game::Form2->TitleLabel.SetCaption(title);
  }
  void PurgeCache() override {
    if (game::Form2) game::Form2->PurgeCache();
  }
  void RefreshPageIfVisible() override {
    if (game::Form2 && game::Form2->Visible()) game::Form2->Browser.Refresh();
  }
};

class Backdrop final : public common::BackdropPeer {
 public:
  HWND Window() const override { return hostwindows::Form3 ? hostwindows::Form3->Handle() : nullptr; }
  void Show() override {
    if (hostwindows::Form3) hostwindows::Form3->Show();
  }
  void Hide() override {
    if (hostwindows::Form3) hostwindows::Form3->Hide();
  }
};

class TaskbarHost final : public common::TaskbarHostPeer {
 public:
  void Show() override {
    if (hostwindows::Form6) hostwindows::Form6->Show();
  }
  void Hide() override {
    if (hostwindows::Form6) hostwindows::Form6->Hide();
  }
  void Minimise() override {
    if (hostwindows::Form6) hostwindows::Form6->SetWindowState(ui::TWindowState::wsMinimized);
  }
  void Close() override {
    if (hostwindows::Form6) hostwindows::Form6->Close();
  }
};

}  // namespace

const common::WindowPeers& ProgramPeers() {
  static Launcher launcher;
  static Game game;
  static Backdrop backdrop;
  static TaskbarHost taskbarHost;
  static const common::WindowPeers peers{launcher, game, backdrop, taskbarHost};
  return peers;
}

void CreateProgramWindows(ui::TApplication& application, bool withGameWindow) {
  const common::WindowPeers& peers = ProgramPeers();
  application.CreateForm(hostwindows::Form6, peers);
  platform::StartupMark("taskbar host window");
  application.CreateForm(hostwindows::Form3, peers);
  platform::StartupMark("backdrop window");
  application.CreateForm(launcher::Form1, peers);
  platform::StartupMark("launcher window shown");
  // The player sees the launcher while the hidden game window is made, not after.
  if (launcher::Form1) ::UpdateWindow(launcher::Form1->Handle());
  if (withGameWindow) application.CreateForm(game::Form2, peers);
  platform::StartupMark("game window");
}

}  // namespace sljy::win::app
