#include "Unit6.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(ui::TApplication* owner, const WindowPeers& peers)
    : TForm(owner, {.ClassName = L"TForm6",
                    .Caption = L"ORVELIA霜林紀元",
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

void TForm6::WndProc(ui::TMessage& message) {
  TForm::WndProc(message);
  if (message.Msg != WM_KEYUP || message.WParam != VK_F5) return;
  peers_.game.RefreshPageIfVisible();
  peers_.launcher.RefreshPageIfVisible();
}
