// One launcher per user session. The first start holds a named lock while it runs; a later start finds
// the running launcher's taskbar host, hands it its own executable's file name (so that a start by key
// starts that game there) and ends. The name carries the player's login key, so it goes only to a
// launcher that is this program, run by the same user in the same session.
#pragma once

#include <windows.h>

#include "windows/platform/Handles.h"

namespace sljy::win::app {

class InstanceLock {
 public:
  InstanceLock();
  // True when no other launcher of this session held the lock.
  bool First() const noexcept { return first_; }

 private:
  static void DeleteBoundary(HANDLE boundary) noexcept { ::DeleteBoundaryDescriptor(boundary); }
  static void CloseNamespace(HANDLE area) noexcept { ::ClosePrivateNamespace(area, 0); }

  // In this order: the lock goes before its namespace, the namespace before its boundary.
  platform::UniqueHandle<HANDLE, DeleteBoundary> boundary_;
  platform::UniqueHandle<HANDLE, CloseNamespace> namespace_;
  platform::UniqueHandleValue mutex_;
  bool first_ = true;
};

// Hands this start to the running launcher: true once its taskbar host took the message. A window of
// the host's class and caption counts only when its process runs the installed copy, this very file
// or a file of the same bytes, as the same user, in the same session, at an integrity level not below this
// one's. False when no such launcher answered in time (it is still starting or ending, or what holds the lock
// is some other program); the caller then starts on its own.
bool HandToRunningLauncher() noexcept;

}  // namespace sljy::win::app
