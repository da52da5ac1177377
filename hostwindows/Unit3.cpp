#include "Unit3.h"

TForm3* Form3 = nullptr;

namespace {

ui::TFormSettings Form3Settings() {
  ui::TFormSettings s;
  s.ClassName = L"TForm3";
  s.Caption = L"Form3";
  s.ClientWidth = 488;  // the launcher's first paint sizes it to the skin
  s.ClientHeight = 281;
  s.Color = ui::clBtnFace;
  s.DoubleBuffered = true;
  s.Visible = false;
  return s;
}

}  // namespace

TForm3::TForm3(ui::TApplication* owner) : TForm(owner, Form3Settings()) {}
