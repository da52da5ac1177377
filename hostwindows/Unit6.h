// The taskbar host: the invisible main window that carries the program's only taskbar button.
#pragma once

#include "ui/Application.h"

class TForm6 : public ui::TForm {
 public:
  explicit TForm6(ui::TApplication* owner);

 protected:
  void WndProc(ui::TMessage& message) override;
};

extern TForm6* Form6;
