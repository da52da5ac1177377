/*
 * Places, repaints and paints controls that have no window of their own. A control joins its
 * parent in the constructor and leaves it in the destructor; in between, changes only invalidate
 * pixels of the parent's window, and drawing waits for a call to Paint. Each control keeps a
 * design rectangle in 96-DPI units beside its pixel rectangle, and ScaleForDpi derives the second
 * from the first again. Pictures and labels add what else depends on the DPI, a bitmap or a font.
 */
#include "Controls.h"

#include <string>

namespace sljy::win::ui {

using platform::SelectScope;

// A top byte of FF marks a system colour whose index is the low byte: 0xFF00000F asks GetSysColor
// for index 15. With any other top byte, that byte is dropped and the rest is the colour itself.
COLORREF ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) == 0xFF000000u) return ::GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

TControl::TControl(TControlParent* parent, const core::ScaledBounds& design, bool visible)
    : parent_(parent), design_(design), rect_{}, visible_(visible) {
  const core::ScaledBounds b = core::ScaleBounds(design_, parent_->Dpi());
  rect_ = RECT{b.left, b.top, b.left + b.width, b.top + b.height};
  // The derived part is not built yet, so the parent must not call Paint or another virtual method
  // from InsertControl.
  parent_->InsertControl(this);
}

int TControl::Dpi() const noexcept { return parent_->Dpi(); }

void TControl::SetDesignSize(int width, int height) noexcept {
  design_.width = width;
  design_.height = height;
}

// Starts from the design units, not the current pixels, so rounding does not add up over several
// DPI changes. A place set in pixels by SetBounds is lost here.
void TControl::ScaleForDpi() {
  const core::ScaledBounds b = core::ScaleBounds(design_, Dpi());
  SetBounds(b.left, b.top, b.width, b.height);
}

// The parent must still exist when its control is destroyed.
TControl::~TControl() { parent_->RemoveControl(this); }

void TControl::SetBounds(int left, int top, int width, int height) {
  const RECT next{left, top, left + width, top + height};
  if (::EqualRect(&next, &rect_)) return;
  // Both rectangles need repainting: the old one to uncover what lay beneath, the new one to show
  // the control.
  Invalidate();
  rect_ = next;
  Invalidate();
}

void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  Invalidate();
  parent_->ControlVisibilityChanged(this);
}

void TControl::Invalidate() const { ::InvalidateRect(parent_->Handle(), &rect_, FALSE); }

TImage::TImage(TControlParent* parent, const TImageArgs& args)
    : TControl(parent, args.Picture.place, args.Visible),
      stretch_(args.Stretch),
      autoSize_(args.AutoSize),
      center_(args.Center),
      transparent_(args.Transparent) {
  if (args.Picture.name) SetPicture(TPicture::FromResource(args.Picture.name));
}

void TImage::SetPicture(std::shared_ptr<const TPicture> picture) {
  picture_ = std::move(picture);
  if (autoSize_ && picture_) {
    // The picture's own size is in units; where the control stands now stays.
    SetDesignSize(picture_->Width(), picture_->Height());
    const core::ScaledBounds b = core::ScaleBounds(Design(), Dpi());
    SetBounds(Left(), Top(), b.width, b.height);
  }
  // SetBounds does nothing when the rectangle stays the same, yet the new picture must still be
  // painted.
  Invalidate();
}

void TImage::ScaleForDpi() {
  TControl::ScaleForDpi();
  // The bitmap is chosen by DPI, so it may change even where the rectangle does not.
  Invalidate();
}

void TImage::Paint(HDC dc) const {
  if (!picture_) return;
  RECT dest = BoundsRect();
  if (!stretch_) {
    // The picture's size scales by the control's rule, so a picture as large as its control fills it.
    const core::ScaledBounds size =
        core::ScaleBounds({Design().left, Design().top, picture_->Width(), picture_->Height()}, Dpi());
    // A picture 60 wide in a control 100 wide starts 20 in; one 120 wide starts at -10 and is
    // clipped on both sides.
    const int left = center_ ? dest.left + (Width() - size.width) / 2 : dest.left;
    const int top = center_ ? dest.top + (Height() - size.height) / 2 : dest.top;
    dest = RECT{left, top, left + size.width, top + size.height};
  }
  // Never beyond the control's own rectangle.
  const int saved = ::SaveDC(dc);
  const RECT bounds = BoundsRect();
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  // Pictures with alpha go to Draw instead, and the size checks keep the pixel read below inside
  // the buffer.
  if (transparent_ && !picture_->HasAlpha() && picture_->Width() > 0 && picture_->Height() > 0) {
    // An opaque picture shown transparently loses the colour of its bottom-left pixel.
    const unsigned char* pixel = picture_->Bits() + 4 * (picture_->Height() - 1) * picture_->Width();
    // The picture keeps ownership of this bitmap. It need not have the requested size, so the
    // source size is read from the bitmap itself.
    const HBITMAP bitmap = picture_->BitmapFor(dest.right - dest.left, dest.bottom - dest.top, Dpi());
    BITMAP size{};
    ::GetObjectW(bitmap, sizeof size, &size);
    const platform::UniqueHdc source(::CreateCompatibleDC(dc));
    const SelectScope select(source.get(), bitmap);
    ::GdiTransparentBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.get(),
                        0, 0, size.bmWidth, size.bmHeight, RGB(pixel[2], pixel[1], pixel[0]));
  } else {
    picture_->Draw(dc, dest, Dpi());
  }
  ::RestoreDC(dc, saved);
}

// Replaces the handlers both pictures had. The default ones hold references to both, so neither
// picture may be destroyed while the other can still receive mouse events.
void BindHoverPair(TImage& plain, TImage& highlighted, THoverPairArgs args) {
  if (args.OnEnter) {
    plain.OnMouseEnter = std::move(args.OnEnter);
  } else {
    plain.OnMouseEnter = [&plain, &highlighted](TObject*) {
      plain.Hide();
      highlighted.Show();
    };
  }
  if (args.OnLeave) {
    highlighted.OnMouseLeave = std::move(args.OnLeave);
  } else {
    highlighted.OnMouseLeave = [&plain, &highlighted](TObject*) {
      plain.Show();
      highlighted.Hide();
    };
  }
  // Copied here before the next line moves the handler away; the order matters.
  plain.OnClick = args.ClickOnHighlightedOnly ? nullptr : args.OnClick;
  highlighted.OnClick = std::move(args.OnClick);
}

TLabel::TLabel(TControlParent* parent, const TLabelArgs& args)
    : TControl(parent, args.Bounds, args.Visible),
      caption_(args.Caption),
      fontColor_(args.Font.Color),
      color_(args.Color),
      transparent_(args.Transparent),
      autoSize_(args.AutoSize),
      fontArgs_(args.Font) {
  // The caption is measured with this font, so it must exist before FitCaption runs.
  MakeFont();
  FitCaption();
}

void TLabel::MakeFont() {
  // A negative height asks for the character height without internal leading: 11 at 192 DPI
  // becomes -22.
  font_.reset(::CreateFontW(-core::ScaleToDpi(fontArgs_.Height, Dpi()), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                            FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            CLEARTYPE_QUALITY, DEFAULT_PITCH, fontArgs_.Name.c_str()));
}

void TLabel::ScaleForDpi() {
  // This brings back the design width, so an auto-sized label must be measured again, after the
  // font is remade.
  TControl::ScaleForDpi();
  MakeFont();
  Invalidate();
  FitCaption();
}

void TLabel::SetCaption(const std::wstring& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // A caption of equal width leaves the bounds alone, so the repaint cannot be left to FitCaption.
  Invalidate();
  FitCaption();
}

void TLabel::FitCaption() {
  if (!autoSize_) return;
  const HDC screen = ::GetDC(nullptr);
  SIZE extent{};
  {
    // The inner scope ends the selection before the screen DC is released.
    const SelectScope select(screen, font_.get());
    ::GetTextExtentPoint32W(screen, caption_.c_str(), static_cast<int>(caption_.size()), &extent);
  }
  ::ReleaseDC(nullptr, screen);
  // Only the pixel width follows the text; height and design size stay. An empty caption gives
  // width 0.
  SetBounds(Left(), Top(), extent.cx, Height());
}

void TLabel::Paint(HDC dc) const {
  RECT rect = BoundsRect();
  if (!transparent_) {
    const platform::UniqueBrush brush(::CreateSolidBrush(ColorToRGB(color_)));
    ::FillRect(dc, &rect, brush.get());
  }
  // The text is drawn without its own background, clipped to the label, and an ampersand shows as
  // itself.
  const SelectScope select(dc, font_.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColorToRGB(fontColor_));
  ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect, DT_LEFT | DT_TOP | DT_NOPREFIX);
}

}  // namespace sljy::win::ui
