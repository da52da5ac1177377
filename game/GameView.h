// The game window: the game page under a title bar of its own, over the screen's work area.
#pragma once

#include "browser/WebBrowser.h"
#include "ui/Application.h"

class TForm2 : public ui::TForm {
 public:
  explicit TForm2(ui::TApplication* owner);

  browser::TWebBrowser WebBrowser1;

  // The launcher's way to the cache purge.
  void PurgeCache();
};

extern TForm2* Form2;
