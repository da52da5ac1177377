#include "LoginView.h"

#include "common/PortalAddresses.h"

TForm1* Form1 = nullptr;

namespace {

ui::TFormSettings Form1Settings() {
  ui::TFormSettings s;
  s.ClassName = L"TForm1";
  s.Caption = L"ORVELIA霜林紀元";
  s.ClientWidth = 1200;
  s.ClientHeight = 700;
  s.Position = ui::TPosition::poScreenCenter;
  // The window itself is see-through; its skin is drawn by the backdrop behind it.
  s.Color = ui::clFuchsia;
  s.TransparentColor = true;
  s.TransparentColorValue = ui::clFuchsia;
  s.DoubleBuffered = true;
  s.Visible = true;
  return s;
}

}  // namespace

TForm1::TForm1(ui::TApplication* owner) : TForm(owner, Form1Settings()) {}
