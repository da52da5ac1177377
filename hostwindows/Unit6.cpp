#include "Unit6.h"

TForm6* Form6 = nullptr;

namespace {

ui::TFormSettings Form6Settings() {
  ui::TFormSettings s;
  s.ClassName = L"TForm6";
  s.Caption = L"ORVELIA霜林紀元";
  s.ClientWidth = 320;
  s.ClientHeight = 240;
  s.Color = ui::clBlack;
  // Keyed on its own colour: the whole window is see-through, only its taskbar button shows.
  s.TransparentColor = true;
  s.TransparentColorValue = ui::clBlack;
  s.Visible = true;
  return s;
}

}  // namespace

TForm6::TForm6(ui::TApplication* owner, const WindowPeers& peers)
    : TForm(owner, Form6Settings()), peers_(peers) {
  // A borderless window lacks these; with them its taskbar button minimises and restores.
  ::SetWindowLongW(Handle(), GWL_STYLE, ::GetWindowLongW(Handle(), GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
}

void TForm6::WndProc(ui::TMessage& message) {
  TForm::WndProc(message);
  if (message.Msg != WM_KEYUP || message.WParam != VK_F5) return;
  peers_.game.RefreshPageIfVisible();
  peers_.launcher.RefreshPageIfVisible();
}
