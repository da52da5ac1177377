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

TForm6::TForm6(ui::TApplication* owner) : TForm(owner, Form6Settings()) {}
