// The backdrop: a layered window behind the launcher that shows its skin with per-pixel alpha and
// serves as its drag handle.
#pragma once

#include "ui/Application.h"

class TForm3 : public ui::TForm {
 public:
  explicit TForm3(ui::TApplication* owner);

  void FormShow(ui::TObject* Sender);
  void FormHide(ui::TObject* Sender);

 protected:
  void WndProc(ui::TMessage& message) override;
};

extern TForm3* Form3;
