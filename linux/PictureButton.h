// A picture button with a hover twin: the plain picture, and the highlighted one while the pointer is
// over it. Both faces run the same command on a click (press and release inside the button).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <utility>
#include <vector>

#include "ArtworkLayout.h"
#include "linux/Owners.h"

namespace sljy::gtk {

class PictureButton {
 public:
  // Placed in `parent` at (x, y); the faces are drawn stretched to width x height.
  PictureButton(GtkFixed* parent, const char* plain, const char* highlighted, int x, int y, int width,
                int height, std::function<void()> onClick);
  // At the plain picture's place in the artwork's layout.
  PictureButton(GtkFixed* parent, const art::Picture& plain, const art::Picture& highlighted,
                std::function<void()> onClick)
      : PictureButton(parent, plain.file, highlighted.file, plain.place.left, plain.place.top,
                      plain.place.width, plain.place.height, std::move(onClick)) {}
  PictureButton(const PictureButton&) = delete;
  PictureButton& operator=(const PictureButton&) = delete;

  GtkWidget* Widget() const { return area_; }
  void Move(int x, int y);
  void SetVisible(bool visible);
  bool Visible() const;
  bool Highlighted() const { return highlighted_; }
  // Back to the plain face.
  void Reset();
  // New faces (the game window's normal/full toggle shows the action a click performs).
  void SetFaces(const char* plain, const char* highlighted);
  // What a click does, for tests and for keyboard-free callers.
  void Click() const;

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer) noexcept;
  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing*, gpointer) noexcept;
  static gboolean OnPress(GtkWidget*, GdkEventButton*, gpointer) noexcept;
  static gboolean OnRelease(GtkWidget*, GdkEventButton*, gpointer) noexcept;

  GtkFixed* parent_;
  // Made before the button's widget, as they may throw.
  CairoSurfacePtr plain_;
  CairoSurfacePtr highlighted_face_;
  GtkWidget* area_;  // owned by the parent, which may keep it after the button has gone
  bool highlighted_ = false;
  bool pressed_ = false;
  std::function<void()> onClick_;
  // Last, so disconnected first.
  std::vector<SignalConnection> signals_;
};

}  // namespace sljy::gtk
