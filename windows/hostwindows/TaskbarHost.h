// The taskbar host: the invisible main window that carries the program's only taskbar button.
#pragma once

#include <deque>
#include <string>

#include "windows/common/Peers.h"
#include "windows/ui/Application.h"

namespace sljy::win::hostwindows {

class TaskbarHost : public ui::TForm {
 public:
  TaskbarHost(ui::TApplication* owner, const common::WindowPeers& peers);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  // A later start's message, taken from WM_COPYDATA and acted on once its sender has its answer: a
  // start by key waits for the portal, which the sender must not.
  bool TakeLaterStart(const ui::TMessage& message);
  void RunLaterStarts();

  const common::WindowPeers& peers_;
  std::deque<std::wstring> laterStarts_;
};

}  // namespace sljy::win::hostwindows
