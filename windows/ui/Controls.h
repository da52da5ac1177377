// Windowless controls drawn on their form: the picture control and the label.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ArtworkLayout.h"
#include "Classes.h"
#include "Picture.h"
#include "core/Dpi.h"
#include "windows/platform/Handles.h"

namespace sljy::win::ui {

class TControl;

// Turns a TColor into the COLORREF to paint with.
COLORREF ColorToRGB(TColor color);

// The window that holds windowless controls: they join it, leave it and tell it when they appear or go.
class TControlParent {
 public:
  virtual HWND Handle() const noexcept = 0;
  // The dots per inch its controls are laid out for.
  virtual int Dpi() const noexcept = 0;

 protected:
  friend class TControl;
  virtual void InsertControl(TControl* control) = 0;
  virtual void RemoveControl(TControl* control) noexcept = 0;
  virtual void ControlVisibilityChanged(TControl* control) = 0;
  ~TControlParent() = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// Places and sizes given at construction are 96-DPI units; the control stands at them scaled to its
// parent's DPI. Left, Top, Width, Height and SetBounds are pixels.
class TControl : public TObject {
 public:
  // Joins the parent's controls on top of those created before.
  TControl(TControlParent* parent, const core::ScaledBounds& design, bool visible);
  ~TControl() override;

  TControlParent* Parent() const noexcept { return parent_; }
  int Left() const noexcept { return rect_.left; }
  int Top() const noexcept { return rect_.top; }
  int Width() const noexcept { return rect_.right - rect_.left; }
  int Height() const noexcept { return rect_.bottom - rect_.top; }
  RECT BoundsRect() const noexcept { return rect_; }
  void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
  void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
  void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
  void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const noexcept { return visible_; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void Invalidate() const;
  // Back to the form's place and size, scaled to the parent's DPI as it is now.
  virtual void ScaleForDpi();

  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;

 protected:
  friend class TWinControl;
  virtual void Paint(HDC dc) const = 0;
  int Dpi() const noexcept;
  const core::ScaledBounds& Design() const noexcept { return design_; }
  void SetDesignSize(int width, int height) noexcept;

 private:
  TControlParent* parent_;
  core::ScaledBounds design_;  // 96-DPI units
  RECT rect_;
  bool visible_;
};

// A picture control as a form file lists it, by name: `{.Picture = art::BarPaymentButtonLit, .Visible =
// false}`. The artwork's layout gives the picture's resource and the control's place and size.
struct TImageArgs {
  art::Picture Picture{};
  bool Visible = true;
  bool Stretch = false;
  bool AutoSize = false;  // the control takes the picture's size
  bool Center = false;
  bool Transparent = false;
};

class TImage : public TControl {
 public:
  TImage(TControlParent* parent, const TImageArgs& args);

  const std::shared_ptr<const TPicture>& Picture() const noexcept { return picture_; }
  void SetPicture(std::shared_ptr<const TPicture> picture);
  bool Stretch() const noexcept { return stretch_; }
  bool AutoSize() const noexcept { return autoSize_; }
  bool Center() const noexcept { return center_; }
  bool Transparent() const noexcept { return transparent_; }
  void ScaleForDpi() override;

 protected:
  void Paint(HDC dc) const override;

 private:
  std::shared_ptr<const TPicture> picture_;
  bool stretch_;
  bool autoSize_;
  bool center_;
  bool transparent_;
};

struct THoverPairArgs {
  TNotifyEvent OnClick{};               // on both pictures, or the highlighted one alone:
  bool ClickOnHighlightedOnly = false;  // a click needs the highlight first
  TNotifyEvent OnEnter{};               // entering the plain picture; none: the twin is swapped in
  TNotifyEvent OnLeave{};               // leaving the twin; none: the plain picture is swapped back
};

// A picture button made of a plain picture and its highlighted twin at the same place: entering
// the plain one swaps in the twin, leaving the twin swaps back, and both run the same click; the
// args change what entering, leaving and clicking do. Every hover pair is bound here.
void BindHoverPair(TImage& plain, TImage& highlighted, THoverPairArgs args);

struct TFontArgs {
  std::wstring Name = L"Tahoma";
  int Height = 11;  // pixels
  TColor Color = clBlack;
};

struct TLabelArgs {
  core::ScaledBounds Bounds{0, 0, 105, 105};
  bool Visible = true;
  std::wstring Caption{};
  TFontArgs Font{};
  TColor Color = clBtnFace;
  bool Transparent = false;
  bool AutoSize = false;  // the width follows the caption
};

class TLabel : public TControl {
 public:
  TLabel(TControlParent* parent, const TLabelArgs& args);

  const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(const std::wstring& caption);
  void ScaleForDpi() override;

 protected:
  void Paint(HDC dc) const override;

 private:
  void FitCaption();
  void MakeFont();

  std::wstring caption_;
  TColor fontColor_;
  TColor color_;
  bool transparent_;
  bool autoSize_;
  TFontArgs fontArgs_;
  platform::UniqueFont font_;
};

}  // namespace sljy::win::ui
