// F10 and F11 from anywhere on the desktop: a key grab on the X11 root window, released at exit. Where
// no program may grab keys (Wayland) the desktop's global-shortcuts portal binds them; without one they
// stay the game window's own shortcuts, and the player is told so once.
#pragma once

#include <gdk/gdk.h>

#include <memory>

#include "linux/Peers.h"

namespace sljy::gtk {

class ShortcutsPortal;

class HotKeys {
 public:
  explicit HotKeys(const ShellPeers& peers);
  ~HotKeys();
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // On X11: true when both keys are held system-wide. Elsewhere: asks the portal (false here; the answer
  // comes later, see Grabbed).
  bool Grab();
  // What Grab does where the display is not X11. Called by Grab; the tests call it directly as well,
  // since the virtual display they run in is an X11 one.
  void UsePortal();
  // True while the keys are held system-wide, by the grab or by the portal.
  bool Grabbed() const;
  // True once the portal has answered (either way).
  bool PortalAnswered() const { return portalAnswered_; }
  // Gives the keys back to the other programs (the X11 grab; the portal's shortcuts are ignored while
  // the game window has no game).
  void Release();

 private:
  static GdkFilterReturn Filter(GdkXEvent*, GdkEvent*, gpointer) noexcept;

  ShellPeers peers_;
  bool grabbed_ = false;
  bool filtering_ = false;
  std::unique_ptr<ShortcutsPortal> portal_;
  bool portalAnswered_ = false;
};

}  // namespace sljy::gtk
