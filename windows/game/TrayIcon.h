// A window's icon in the notification area, shown while the window hides behind it.
#pragma once

#include <windows.h>

namespace sljy::win::game {

class TrayIcon {
 public:
  TrayIcon(UINT id, UINT callbackMessage) noexcept : id_(id), callbackMessage_(callbackMessage) {}
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon() { Remove(); }

  // Shows the application's icon for window; its mouse messages come to window as the callback message.
  void Add(HWND window);
  // Takes the icon away; nothing when it is not shown.
  void Remove() noexcept;
  bool Shown() const noexcept { return window_ != nullptr; }
  HWND Window() const noexcept { return window_; }
  // A restarted taskbar has forgotten every icon: one still shown comes again. True when message was
  // the taskbar's.
  bool OnMessage(UINT message);

  // Broadcast by the shell when its taskbar is made anew.
  static UINT TaskbarCreatedMessage() noexcept;

 private:
  void Notify(HWND window) const noexcept;

  UINT id_;
  UINT callbackMessage_;
  HWND window_ = nullptr;  // the window the icon is shown for; null while not shown
};

}  // namespace sljy::win::game
