/*
 * Connects the program's windows through peer interfaces. Each adapter forwards a call to a global
 * form pointer (Form1, Form2, Form3 or Form6), read at call time and tested for null, so a call to
 * an absent window is dropped. The adapters hold no state and can be handed out before the forms
 * exist. CreateProgramWindows relies on that: it passes the one set from ProgramPeers to each form
 * it creates.
 */
#include "Wiring.h"

#include "core/LoginKey.h"

#include "game/GameView.h"
#include "hostwindows/Unit3.h"
#include "hostwindows/Unit6.h"
#include "launcher/LoginView.h"
#include "platform/StartupTrace.h"

namespace app {
namespace {

class Launcher final : public LauncherPeer {
 public:
  void Show() override {
    if (Form1) Form1->Show();
  }
  void Hide() override {
    if (Form1) Form1->Hide();
  }
  void Close() override {
    if (Form1) Form1->Close();
  }
  void MoveTo(int left, int top) override {
    if (!Form1) return;
    Form1->SetTop(top);
    Form1->SetLeft(left);
  }
  void StartGameByKey() override {
    if (Form1) Form1->StartGameByKey();
  }
  void StartedAgain(const std::wstring& executableFileName) override {
    // A file name that carries a login key goes to the launcher whole. The call ends there even
    // without Form1, and no window is brought forward here.
    if (launcher::LoginKeyFromFileName(executableFileName)) {
      if (Form1) Form1->StartGameByKey(executableFileName);
      return;
    }
    // The taskbar host carries every other window: minimised, it hides them all.
    if (Form6 && ::IsIconic(Form6->Handle())) ::ShowWindow(Form6->Handle(), SW_RESTORE);
    // Done before the visibility test below, which thus sees the window as the restore left it. A
    // game that is still hidden, or absent, leaves the launcher to come forward.
    if (Form2 && Form2->InTray()) Form2->RestoreFromTray();
    if (Form2 && Form2->Visible()) {
      ::SetForegroundWindow(Form2->Handle());
      return;
    }
    if (!Form1) return;
    Form1->Show();
    ::SetForegroundWindow(Form1->Handle());
  }
  void ShowWithPage(const std::wstring& address) override {
    if (!Form1) return;
    Form1->Show();
    Form1->WebBrowser1.Navigate(address);
  }
  void RefreshPageIfVisible() override {
    if (Form1 && Form1->Visible()) Form1->WebBrowser1.Refresh();
  }
};

class Game final : public GamePeer {
 public:
  // The other calls are dropped silently when there is no game window; this one lets a caller tell
  // the difference.
  bool Exists() const override { return Form2 != nullptr; }
  void ShowOverWorkArea() override {
    if (!Form2) return;
    Form2->Show();
    Form2->WorkAreaPlacement();
  }
  void Navigate(const std::wstring& address) override {
    if (Form2) Form2->WebBrowser1.Navigate(address);
  }
  void SetFullScreen() override {
    if (Form2) Form2->WebBrowser1.SetFullScreen(true);
  }
  void SetTitle(const std::wstring& title) override {
    if (Form2) Form2->TitleLb.SetCaption(title);
  }
  void PurgeCache() override {
    if (Form2) Form2->PurgeCache();
  }
  void RefreshPageIfVisible() override {
    if (Form2 && Form2->Visible()) Form2->WebBrowser1.Refresh();
  }
};

class Backdrop final : public BackdropPeer {
 public:
  HWND Window() const override { return Form3 ? Form3->Handle() : nullptr; }
  void Show() override {
    if (Form3) Form3->Show();
  }
  void Hide() override {
    if (Form3) Form3->Hide();
  }
};

class TaskbarHost final : public TaskbarHostPeer {
 public:
  void Show() override {
    if (Form6) Form6->Show();
  }
  void Hide() override {
    if (Form6) Form6->Hide();
  }
  void Minimise() override {
    if (Form6) Form6->SetWindowState(ui::TWindowState::wsMinimized);
  }
  void Close() override {
    if (Form6) Form6->Close();
  }
};

}  // namespace

// The peers object comes last because it is built from the four adapters. Being static, all five
// are made on the first call and live until the program exits.
const WindowPeers& ProgramPeers() {
  static Launcher launcher;
  static Game game;
  static Backdrop backdrop;
  static TaskbarHost taskbarHost;
  static const WindowPeers peers{launcher, game, backdrop, taskbarHost};
  return peers;
}

void CreateProgramWindows(ui::TApplication& application, bool withGameWindow) {
  const WindowPeers& peers = ProgramPeers();
  application.CreateForm(Form6, peers);
  platform::StartupMark("taskbar host window");
  application.CreateForm(Form3, peers);
  platform::StartupMark("backdrop window");
  application.CreateForm(Form1, peers);
  platform::StartupMark("launcher window shown");
  // The player sees the launcher while the hidden game window is made, not after.
  if (Form1) ::UpdateWindow(Form1->Handle());
  // Without the flag Form2 is not created here and, while it stays null, Exists() answers false.
  // The mark below is set in both cases.
  if (withGameWindow) application.CreateForm(Form2, peers);
  platform::StartupMark("game window");
}

}  // namespace app
