// The backdrop: a layered window behind the launcher that shows its skin with per-pixel alpha and
// serves as its drag handle.
#pragma once

#include "windows/common/Peers.h"
#include "windows/ui/Application.h"

namespace sljy::win::hostwindows {

class TForm3 : public ui::TForm {
 public:
  TForm3(ui::TApplication* owner, const common::WindowPeers& peers);

  void FormShow(ui::TObject* Sender);
  void FormHide(ui::TObject* Sender);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  const common::WindowPeers& peers_;
};

extern TForm3* Form3;

}  // namespace sljy::win::hostwindows
