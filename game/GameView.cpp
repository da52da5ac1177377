#include "GameView.h"

#include "UrlCache.h"
#include "common/PortalAddresses.h"

TForm2* Form2 = nullptr;

namespace {

ui::TFormSettings Form2Settings() {
  ui::TFormSettings s;
  s.ClassName = L"TForm2";
  s.ClientWidth = 1200;
  s.ClientHeight = 700;
  s.Color = ui::clWhite;
  s.AlphaBlend = true;  // layered, fully opaque
  s.AlphaBlendValue = 255;
  s.KeyPreview = true;
  s.Visible = false;  // shown by the launcher when a game starts
  return s;
}

}  // namespace

TForm2::TForm2(ui::TApplication* owner) : TForm(owner, Form2Settings()), WebBrowser1(Handle(), 1, 90, 488, 321) {}

void TForm2::PurgeCache() { PurgeUrlCache(); }
