// The backdrop: a layered window behind the launcher that shows its skin with per-pixel alpha and
// serves as its drag handle.
#pragma once

#include "common/Peers.h"
#include "ui/Application.h"

class TForm3 : public ui::TForm {
 public:
  TForm3(ui::TApplication* owner, const WindowPeers& peers);

  void FormShow(ui::TObject* Sender);
  void FormHide(ui::TObject* Sender);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  const WindowPeers& peers_;
};

extern TForm3* Form3;
