// The taskbar host: the invisible main window that carries the program's only taskbar button.
#pragma once

#include "common/Peers.h"
#include "ui/Application.h"

class TForm6 : public ui::TForm {
 public:
  TForm6(ui::TApplication* owner, const WindowPeers& peers);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  const WindowPeers& peers_;
};

extern TForm6* Form6;
