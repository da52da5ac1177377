// The game window: the game page under a title bar of its own, over the screen's work area.
#pragma once

#include "ui/Application.h"

class TForm2 : public ui::TForm {
 public:
  explicit TForm2(ui::TApplication* owner);
};

extern TForm2* Form2;
