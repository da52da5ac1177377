/*
 * Takes F10 and F11 for the whole desktop and turns them into calls on the game peer. On an X11
 * display, Grab takes the keys on the root window and a GDK event filter picks out their presses;
 * on other displays a portal session reports them by id. Both paths act only while the program has
 * a game. Release undoes the grab and the filter, and the destructor closes the portal first.
 */
#include "linux/HotKeys.h"

#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>

#include "linux/Dialogs.h"
#include "linux/ShortcutsPortal.h"

namespace sljy::gtk {

namespace {

constexpr KeySym kKeys[] = {XK_F10, XK_F11};

// A grab holds for one exact set of modifiers: grab the key with Num Lock and Caps Lock on or off too.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Every grab the keys take: each key with each lock variant.
template <typename Action>
void ForEachGrab(Display* display, Action action) {
  for (const KeySym key : kKeys) {
    const KeyCode code = XKeysymToKeycode(display, key);
    // Zero means the keyboard has no such key; XGrabKey would read it as AnyKey and take the whole
    // keyboard.
    if (code == 0) continue;
    for (const unsigned modifiers : kLockVariants) action(code, modifiers);
  }
}

Display* X11Display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

void TellWindowShortcutsOnly() {
  static bool told = false;
  if (told) return;
  told = true;
  std::fputs(
      "sljy: this desktop lets no program take keys system-wide; F10 and F11 work while the game "
      "window has the keyboard\n",
      stderr);
}

}  // namespace

HotKeys::HotKeys(const ShellPeers& peers) : peers_(peers) {}

HotKeys::~HotKeys() {
  portal_.reset();  // closes the portal's session
  Release();
}

bool HotKeys::Grabbed() const { return grabbed_ || (portal_ && portal_->Bound()); }

void HotKeys::UsePortal() {
  // One session per object: a repeated Grab off X11 does not ask again.
  if (portal_) return;
  portal_ = std::make_unique<ShortcutsPortal>(
      std::vector<ShortcutsPortal::Shortcut>{
          {"boss-key", "Hide the game in the tray, or bring it back", "F10"},
          {"full-screen", "Full screen on or off", "F11"}},
      [this](std::string_view id) {
        if (!peers_.program.HasGame()) return;
        GamePeer& game = peers_.game;
        if (id == "boss-key") RunGuarded([&game] { game.BossKeyToggle(); });
        if (id == "full-screen") RunGuarded([&game] { game.ToggleFullScreen(); });
      });
  portal_->Start([this](bool bound) {
    portalAnswered_ = true;
    if (!bound) TellWindowShortcutsOnly();
  });
}

bool HotKeys::Grab() {
  Display* display = X11Display();
  if (!display) {
    UsePortal();
    return false;
  }
  GdkDisplay* gdk = gdk_display_get_default();
  const Window root = DefaultRootWindow(display);
  // Grab errors arrive asynchronously and would otherwise end the program. The pop waits for the
  // server's replies, so one refusal among the grabs makes grabbed_ false.
  gdk_x11_display_error_trap_push(gdk);
  ForEachGrab(display, [&](KeyCode code, unsigned modifiers) {
    XGrabKey(display, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
  });
  // Another program holding a key answers BadAccess: that key stays a window shortcut.
  grabbed_ = gdk_x11_display_error_trap_pop(gdk) == 0;
  // Installed even after a refusal, since the other key may have been granted; added once, to
  // match the single removal in Release.
  if (!filtering_) {
    gdk_window_add_filter(nullptr, Filter, this);
    filtering_ = true;
  }
  return grabbed_;
}

void HotKeys::Release() {
  // The filter holds a bare pointer to this object, so it must go before the object does.
  if (filtering_) gdk_window_remove_filter(nullptr, Filter, this);
  filtering_ = false;
  Display* display = X11Display();
  if (!display) return;
  GdkDisplay* gdk = gdk_display_get_default();
  const Window root = DefaultRootWindow(display);
  gdk_x11_display_error_trap_push(gdk);
  ForEachGrab(display, [&](KeyCode code, unsigned modifiers) { XUngrabKey(display, code, modifiers, root); });
  XFlush(display);
  gdk_x11_display_error_trap_pop_ignored(gdk);
  grabbed_ = false;
}

GdkFilterReturn HotKeys::Filter(GdkXEvent* native, GdkEvent*, gpointer self) noexcept {
  auto* event = static_cast<XEvent*>(native);
  if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
  Display* display = X11Display();
  // The grabs pass False for owner_events, so their presses name the root window even when the
  // game window has the keyboard.
  if (!display || event->xkey.window != DefaultRootWindow(display)) return GDK_FILTER_CONTINUE;
  // Lock states are ignored, other modifiers are not: Num Lock (0x10) masks to 0 and goes on, Ctrl
  // (0x04) stays and the press is left alone.
  if ((event->xkey.state & ~(LockMask | Mod2Mask) & 0xFF) != 0) return GDK_FILTER_CONTINUE;
  const KeySym key = XkbKeycodeToKeysym(display, static_cast<KeyCode>(event->xkey.keycode), 0, 0);
  const ShellPeers& peers = static_cast<HotKeys*>(self)->peers_;
  if (!peers.program.HasGame()) return GDK_FILTER_CONTINUE;
  GamePeer& game = peers.game;
  if (key == XK_F10) {
    RunGuarded([&game] { game.BossKeyToggle(); });
    return GDK_FILTER_REMOVE;
  }
  if (key == XK_F11) {
    RunGuarded([&game] { game.ToggleFullScreen(); });
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace sljy::gtk
