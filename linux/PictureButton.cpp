/*
 * Draws a clickable picture on a GTK drawing area and runs a command when it is clicked. Crossing
 * events set highlighted_, which OnDraw reads to pick the face. A press sets pressed_, and the
 * release runs the command only if pressed_ is still set and the pointer is inside. State changes
 * only queue a redraw; the painting happens in the "draw" handler.
 */
#include "linux/PictureButton.h"

#include <exception>

#include "linux/Art.h"
#include "linux/Dialogs.h"

namespace sljy::gtk {

PictureButton::PictureButton(GtkFixed* parent, const char* plain, const char* highlighted, int x, int y,
                             int width, int height, std::function<void()> onClick)
    : parent_(parent),
      plain_(LoadPicture(plain)),
      highlighted_face_(LoadPicture(highlighted)),
      area_(gtk_drawing_area_new()),
      onClick_(std::move(onClick)) {
  gtk_widget_set_size_request(area_, width, height);
  // A drawing area does not ask for these events by itself; without the mask the crossing and
  // button handlers would not be called.
  gtk_widget_add_events(
      area_, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  signals_.push_back(Connect(area_, "draw", G_CALLBACK(OnDraw), this));
  signals_.push_back(Connect(area_, "enter-notify-event", G_CALLBACK(OnCrossing), this));
  signals_.push_back(Connect(area_, "leave-notify-event", G_CALLBACK(OnCrossing), this));
  signals_.push_back(Connect(area_, "button-press-event", G_CALLBACK(OnPress), this));
  signals_.push_back(Connect(area_, "button-release-event", G_CALLBACK(OnRelease), this));
  gtk_fixed_put(parent_, area_, x, y);
  gtk_widget_show(area_);
}

void PictureButton::Move(int x, int y) { gtk_fixed_move(parent_, area_, x, y); }

void PictureButton::SetVisible(bool visible) {
  // A hidden button may get no leave event, so the highlight is dropped here and the button comes
  // back with its plain face.
  if (!visible) highlighted_ = false;
  gtk_widget_set_visible(area_, visible);
}

bool PictureButton::Visible() const { return gtk_widget_get_visible(area_); }

void PictureButton::Reset() {
  if (!highlighted_) return;
  highlighted_ = false;
  gtk_widget_queue_draw(area_);
}

void PictureButton::SetFaces(const char* plain, const char* highlighted) {
  plain_ = LoadPicture(plain);
  highlighted_face_ = LoadPicture(highlighted);
  gtk_widget_queue_draw(area_);
}

void PictureButton::Click() const {
  if (onClick_) onClick_();
}

gboolean PictureButton::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) noexcept {
  auto* button = static_cast<PictureButton*>(self);
  cairo_surface_t* face = button->highlighted_ ? button->highlighted_face_.get() : button->plain_.get();
  const double width = PictureWidth(face);
  const double height = PictureHeight(face);
  // A face without a size has nothing to paint, and the scale below would divide by zero.
  if (width <= 0 || height <= 0) return TRUE;
  // Stretches the face to the area, each axis by itself: a picture 100 wide in an area of 150 is
  // scaled by 1.5.
  cairo_scale(cr, gtk_widget_get_allocated_width(widget) / width,
              gtk_widget_get_allocated_height(widget) / height);
  cairo_set_source_surface(cr, face, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

gboolean PictureButton::OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self) noexcept {
  auto* button = static_cast<PictureButton*>(self);
  // A pointer grab moving between the button and its own child window is no crossing for the player.
  if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  button->highlighted_ = event->type == GDK_ENTER_NOTIFY;
  // Leaving cancels the press: press, drag out, come back and release is no click.
  if (!button->highlighted_) button->pressed_ = false;
  gtk_widget_queue_draw(button->area_);
  return FALSE;
}

gboolean PictureButton::OnPress(GtkWidget*, GdkEventButton* event, gpointer self) noexcept {
  // GDK reports a double click as an extra event of another type, which is passed over here; the
  // plain presses before it count.
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY)
    static_cast<PictureButton*>(self)->pressed_ = true;
  return TRUE;  // a press on a button never starts a window drag
}

gboolean PictureButton::OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer self) noexcept {
  auto* button = static_cast<PictureButton*>(self);
  if (event->button != GDK_BUTTON_PRIMARY || !button->pressed_) return TRUE;
  // Cleared before the command runs, so one press gives at most one click.
  button->pressed_ = false;
  // The far edges are outside: with a width of 80, x = 79.5 is a hit and x = 80 is not.
  const bool inside = event->x >= 0 && event->y >= 0 && event->x < gtk_widget_get_allocated_width(widget) &&
                      event->y < gtk_widget_get_allocated_height(widget);
  if (inside) RunGuarded([button] { button->Click(); });
  return TRUE;
}

}  // namespace sljy::gtk
