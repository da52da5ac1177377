/*
 * Receives messages on behalf of the launcher and game windows. A later start arrives as
 * WM_COPYDATA, is checked and queued by TakeLaterStart, and runs from RunLaterStarts when the
 * posted kRunLaterStarts comes round. Releasing F5 refreshes whichever of the two pages is
 * visible.
 */
#include "TaskbarHost.h"

#include "core/ProductNames.h"
#include "core/SecondStart.h"
#include "core/Texts.h"
#include "windows/ui/ErrorReport.h"

namespace sljy::win::hostwindows {

namespace {

constexpr UINT kRunLaterStarts = WM_APP + 0x10;

}  // namespace

TaskbarHost::TaskbarHost(ui::TApplication* owner, const common::WindowPeers& peers)
    : TForm(owner, {.ClassName = core::names::kTaskbarHostClass,
                    .Caption = core::names::kProductNameW,
                    .ClientWidth = 320,
                    .ClientHeight = 240,
                    .Color = ui::clBlack,
                    // Keyed on its own colour: the whole window is see-through, only its taskbar
                    // button shows.
                    .TransparentColor = true,
                    .TransparentColorValue = ui::clBlack,
                    .Visible = true}),
      peers_(peers) {
  // A borderless window lacks these; with them its taskbar button minimises and restores.
  ::SetWindowLongW(Handle(), GWL_STYLE, ::GetWindowLongW(Handle(), GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
}

bool TaskbarHost::TakeLaterStart(const ui::TMessage& message) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
  // The size must be whole characters: 6 bytes make three, 5 are refused. Zero bytes are accepted
  // even with a null pointer and give an empty name.
  if (!data || data->dwData != core::kSecondStartTag || data->cbData % sizeof(wchar_t) != 0 ||
      data->cbData > core::kSecondStartMaxBytes || (data->cbData != 0 && !data->lpData))
    return false;
  const auto* name = static_cast<const wchar_t*>(data->lpData);
  // Copied by length, so no terminator is needed; the sender's data is valid only while
  // WM_COPYDATA is being handled.
  laterStarts_.emplace_back(name, name + data->cbData / sizeof(wchar_t));
  ::PostMessageW(Handle(), kRunLaterStarts, 0, 0);
  return true;
}

// One call empties the queue, so a second posted message may find nothing to do. Each name is
// removed before it runs, so a nested message loop can't start it twice.
void TaskbarHost::RunLaterStarts() {
  while (!laterStarts_.empty()) {
    const std::wstring name = std::move(laterStarts_.front());
    laterStarts_.pop_front();
    ui::Guarded([&] { peers_.launcher.StartedAgain(name); });
  }
}

void TaskbarHost::WndProc(ui::TMessage& message) {
  TForm::WndProc(message);
  if (message.Msg == WM_COPYDATA) {
    if (ui::Guarded([&] { message.Result = TakeLaterStart(message) ? TRUE : FALSE; })) return;
    message.Result = FALSE;
    return;
  }
  if (message.Msg == kRunLaterStarts) return RunLaterStarts();
  // Acting on release gives one refresh per press, as a held key repeats only WM_KEYDOWN.
  if (message.Msg != WM_KEYUP || message.WParam != VK_F5) return;
  peers_.game.RefreshPageIfVisible();
  peers_.launcher.RefreshPageIfVisible();
}

}  // namespace sljy::win::hostwindows
