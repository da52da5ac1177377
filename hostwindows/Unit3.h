// The backdrop: a layered window behind the launcher that shows its skin with per-pixel alpha.
#pragma once

#include "ui/Application.h"

class TForm3 : public ui::TForm {
 public:
  explicit TForm3(ui::TApplication* owner);
};

extern TForm3* Form3;
