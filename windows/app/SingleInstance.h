// One launcher per user session. The first start holds a named mutex while it runs; a later start finds
// the running launcher's taskbar host, hands it its own executable's file name (so that a start by key
// starts that game there) and ends.
#pragma once

#include "windows/platform/Handles.h"

namespace app {

class InstanceLock {
 public:
  InstanceLock();
  // True when no other launcher of this session held the lock.
  bool First() const noexcept { return first_; }

 private:
  platform::UniqueHandleValue mutex_;
  bool first_ = true;
};

// Hands this start to the running launcher: true once its taskbar host took the message. False when no
// running launcher answered in time (it is still starting or ending); the caller then starts on its own.
bool HandToRunningLauncher() noexcept;

}  // namespace app
