// F10 and F11 from anywhere on the desktop: a key grab on the X11 root window, released at exit. Where
// no program may grab keys (Wayland) they stay the game window's own shortcuts, and the player is told
// so once.
#pragma once

#include <gdk/gdk.h>

namespace shell {

class Program;

class HotKeys {
 public:
  explicit HotKeys(Program& program) : program_(program) {}
  ~HotKeys();
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // True when both keys are held system-wide.
  bool Grab();
  bool Grabbed() const { return grabbed_; }

 private:
  static GdkFilterReturn Filter(GdkXEvent*, GdkEvent*, gpointer) noexcept;
  void Release();

  Program& program_;
  bool grabbed_ = false;
  bool filtering_ = false;
};

}  // namespace shell
