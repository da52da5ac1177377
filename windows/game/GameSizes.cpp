// The game window's sizes: over the work area (full), normal, full screen, and its layout again at
// another monitor's DPI. What a press changes is the shared rule's (core/GameModes.h).
#include "GameWindow.h"

#include "core/GameModes.h"
#include "core/Placement.h"
#include "windows/platform/Dpi.h"

namespace sljy::win::game {

void GameWindow::WorkAreaPlacement() {
  NormalLeft = Left();
  NormalTop = Top();
  RECT taskbarRect{};
  const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar) ::GetWindowRect(taskbar, &taskbarRect);
  // The work area of the monitor the window is on, so that it stays on the monitor it was moved to.
  const RECT area = platform::MonitorWorkArea(Handle());
  const core::Rect gameTaskbar{taskbarRect.left, taskbarRect.top, taskbarRect.right, taskbarRect.bottom};
  const core::Bounds b = core::WorkAreaPlacement(core::Rect{area.left, area.top, area.right, area.bottom},
                                                 taskbar ? &gameTaskbar : nullptr);
  SetLeft(b.left);
  SetTop(b.top);
  SetWidth(b.width);
  SetHeight(b.height);
  FormResize(nullptr);
}

core::GameMode GameWindow::Mode() const noexcept { return {FullMode, TitleBar.Height() != 0}; }

void GameWindow::ToggleNormalFull(ui::TObject*) {
  const core::ModeChange change = core::ToggleNormalFull(Mode());
  if (change.placing == core::Placing::NormalPlace) {
    SetWidth(Scaled(kNormalWidth));
    SetHeight(Scaled(kNormalHeight));
    SetLeft(NormalLeft);
    SetTop(NormalTop);
    FormResize(nullptr);
  } else {
    WorkAreaPlacement();
  }
  FullMode = change.next.full;
  titleBar_.ShowToggle(FullMode);
}

void GameWindow::ToggleFullScreen() {
  const core::ModeChange change = core::ToggleFullScreen(Mode());
  TitleBar.SetHeight(change.next.titleBar ? Scaled(kTitleBarHeight) : 0);
  if (change.placing == core::Placing::WorkArea) WorkAreaPlacement();
  FullMode = change.next.full;
  Refresh();
  FormResize(nullptr);
}

void GameWindow::LayOutForDpi() {
  TitleBar.ChangeDpi(Dpi());
  if (TitleBar.Height() != 0) TitleBar.SetHeight(Scaled(kTitleBarHeight));
  if (FullMode) {
    // Over the new monitor's work area; the normal place stays what it was.
    const std::int32_t normalLeft = NormalLeft;
    const std::int32_t normalTop = NormalTop;
    WorkAreaPlacement();
    NormalLeft = normalLeft;
    NormalTop = normalTop;
  } else {
    SetBounds(Left(), Top(), Scaled(kNormalWidth), Scaled(kNormalHeight));
  }
  FormResize(nullptr);
  Browser.ZoomToDpi(Dpi());
  Refresh();
}

}  // namespace sljy::win::game
