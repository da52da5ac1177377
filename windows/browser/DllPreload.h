// The DLLs the browser control is made of, loaded on a thread of their own while the first windows are
// made. Loading them is most of what creating the control costs, and the window work meanwhile
// needs none of them.
#pragma once

#include <windows.h>

#include <span>
#include <thread>
#include <vector>

#include "windows/platform/Handles.h"

namespace sljy::win::browser {

class DllPreload {
 public:
  // Starts the loads. Without a thread for them, the control loads its DLLs itself, as it would anyway.
  DllPreload() noexcept;
  // Waits for the loads, then lets go of them: by then the control holds what it uses.
  ~DllPreload() { Wait(); }
  DllPreload(const DllPreload&) = delete;
  DllPreload& operator=(const DllPreload&) = delete;

  // Waits until the loads are done.
  void Wait() noexcept;

  // In the order they are loaded; each comes from System32 only.
  static std::span<const wchar_t* const> DllNames() noexcept;

 private:
  std::vector<platform::UniqueModule> loaded_;  // written by the thread alone until it is joined
  std::jthread worker_;
};

}  // namespace sljy::win::browser
