#include "TrayIcon.h"

#include <shellapi.h>

#include "windows/ui/Application.h"

namespace sljy::win::game {

UINT TrayIcon::TaskbarCreatedMessage() noexcept {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

void TrayIcon::Notify(HWND window) const noexcept {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id_;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = callbackMessage_;
  data.hIcon = ui::Application ? ui::Application->Icon() : nullptr;
  ::Shell_NotifyIconW(NIM_ADD, &data);
  data.uVersion = NOTIFYICON_VERSION_4;
  ::Shell_NotifyIconW(NIM_SETVERSION, &data);
}

void TrayIcon::Add(HWND window) {
  // Shown again for another window, the old icon goes first.
  if (window_ && window_ != window) Remove();
  window_ = window;
  // Run elevated, the window would not hear the shell's broadcast, which comes from a lower
  // integrity level.
  ::ChangeWindowMessageFilterEx(window, TaskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
  // Counted as shown even when the shell has no taskbar yet: its "TaskbarCreated" brings the icon.
  Notify(window);
}

void TrayIcon::Remove() noexcept {
  if (!window_) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = id_;
  ::Shell_NotifyIconW(NIM_DELETE, &data);
  window_ = nullptr;
}

bool TrayIcon::OnMessage(UINT message) {
  const UINT taskbarCreated = TaskbarCreatedMessage();
  if (taskbarCreated == 0 || message != taskbarCreated) return false;
  if (window_) Notify(window_);
  return true;
}

}  // namespace sljy::win::game
