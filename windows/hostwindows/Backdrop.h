// The backdrop: a layered window behind the launcher that shows its skin with per-pixel alpha and
// serves as its drag handle.
#pragma once

#include "windows/common/Peers.h"
#include "windows/ui/Application.h"

namespace sljy::win::hostwindows {

class Backdrop : public ui::TForm {
 public:
  Backdrop(ui::TApplication* owner, const common::WindowPeers& peers);

  void FormShow(ui::TObject* Sender);
  void FormHide(ui::TObject* Sender);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  const common::WindowPeers& peers_;
};

}  // namespace sljy::win::hostwindows
