// The launcher window: the portal's mini home page in a skinned 1200x700 window.
#pragma once

#include "ui/Application.h"

class TForm1 : public ui::TForm {
 public:
  explicit TForm1(ui::TApplication* owner);
};

extern TForm1* Form1;
