#include "Controls.h"

#include <span>

#include "Exception.h"
#include "core/PngReader.h"
#include "core/Premultiply.h"

namespace ui {
namespace {

// Restores a device context's selection when it goes out of scope.
struct SelectScope {
  HDC dc;
  HGDIOBJ previous;
  SelectScope(HDC dc, HGDIOBJ object) : dc(dc), previous(::SelectObject(dc, object)) {}
  ~SelectScope() { ::SelectObject(dc, previous); }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;
};

}  // namespace

COLORREF ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) == 0xFF000000u) return ::GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

std::shared_ptr<const TPicture> TPicture::FromPng(const unsigned char* data, size_t size) {
  PngPicture png;
  try {
    png = DecodePng(std::span<const std::uint8_t>(data, size));
  } catch (const PngError& e) {
    const std::string what = e.what();
    throw Exception(L"PNG picture: " + std::wstring(what.begin(), what.end()));
  }

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(png.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(png.height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  platform::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) throw Exception(L"Out of system resources for a picture.");
  PremultiplyToBgra(png.rgba, std::span<std::uint8_t>(static_cast<std::uint8_t*>(bits), png.rgba.size()));
  ::GdiFlush();

  std::shared_ptr<TPicture> picture(new TPicture);
  picture->width_ = static_cast<int>(png.width);
  picture->height_ = static_cast<int>(png.height);
  picture->hasAlpha_ = png.hasAlpha;
  picture->bits_ = static_cast<unsigned char*>(bits);
  picture->bitmap_ = std::move(bitmap);
  return picture;
}

std::shared_ptr<const TPicture> TPicture::FromResource(const wchar_t* name) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const HRSRC resource = ::FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  const HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) throw Exception(L"Missing picture resource " + std::wstring(name));
  return FromPng(static_cast<const unsigned char*>(data), ::SizeofResource(module, resource));
}

void TPicture::Draw(HDC dc, const RECT& dest) const {
  const platform::UniqueHdc source(::CreateCompatibleDC(dc));
  const SelectScope select(source.get(), bitmap_.get());
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::GdiAlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.get(), 0, 0,
                  width_, height_, blend);
}

TControl::TControl(TControlParent* parent, const TControlArgs& args)
    : parent_(parent),
      rect_{args.Left, args.Top, args.Left + args.Width, args.Top + args.Height},
      visible_(args.Visible) {
  parent_->InsertControl(this);
}

TControl::~TControl() { parent_->RemoveControl(this); }

void TControl::SetBounds(int left, int top, int width, int height) {
  const RECT next{left, top, left + width, top + height};
  if (::EqualRect(&next, &rect_)) return;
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

TImageArgs ImageArgs(const wchar_t* picture, int left, int top, int width, int height, bool visible,
                     unsigned options) {
  TImageArgs a;
  a.Left = left;
  a.Top = top;
  a.Width = width;
  a.Height = height;
  a.Visible = visible;
  a.Picture = TPicture::FromResource(picture);
  a.Stretch = options & ioStretch;
  a.AutoSize = options & ioAutoSize;
  a.Center = options & ioCenter;
  a.Transparent = options & ioTransparent;
  return a;
}

TImage::TImage(TControlParent* parent, const TImageArgs& args)
    : TControl(parent, args),
      stretch_(args.Stretch),
      autoSize_(args.AutoSize),
      center_(args.Center),
      transparent_(args.Transparent) {
  SetPicture(args.Picture);
}

void TImage::SetPicture(std::shared_ptr<const TPicture> picture) {
  picture_ = std::move(picture);
  if (autoSize_ && picture_) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  Invalidate();
}

void TImage::Paint(HDC dc) const {
  if (!picture_) return;
  RECT dest = BoundsRect();
  if (!stretch_) {
    const int left = center_ ? dest.left + (Width() - picture_->Width()) / 2 : dest.left;
    const int top = center_ ? dest.top + (Height() - picture_->Height()) / 2 : dest.top;
    dest = RECT{left, top, left + picture_->Width(), top + picture_->Height()};
  }
  // Never beyond the control's own rectangle.
  const int saved = ::SaveDC(dc);
  const RECT bounds = BoundsRect();
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  if (transparent_ && !picture_->HasAlpha() && picture_->Width() > 0 && picture_->Height() > 0) {
    // An opaque picture shown transparently loses the colour of its bottom-left pixel.
    const unsigned char* pixel = picture_->Bits() + 4 * (picture_->Height() - 1) * picture_->Width();
    const platform::UniqueHdc source(::CreateCompatibleDC(dc));
    const SelectScope select(source.get(), picture_->Bitmap());
    ::GdiTransparentBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.get(),
                        0, 0, picture_->Width(), picture_->Height(), RGB(pixel[2], pixel[1], pixel[0]));
  } else {
    picture_->Draw(dc, dest);
  }
  ::RestoreDC(dc, saved);
}

void BindHoverPair(TImage& plain, TImage& highlighted, const TNotifyEvent& click) {
  plain.OnMouseEnter = [&plain, &highlighted](TObject*) {
    plain.Hide();
    highlighted.Show();
  };
  highlighted.OnMouseLeave = [&plain, &highlighted](TObject*) {
    plain.Show();
    highlighted.Hide();
  };
  plain.OnClick = click;
  highlighted.OnClick = click;
}

TLabel::TLabel(TControlParent* parent, const TLabelArgs& args)
    : TControl(parent, args),
      caption_(args.Caption),
      fontColor_(args.Font.Color),
      color_(args.Color),
      transparent_(args.Transparent),
      autoSize_(args.AutoSize),
      font_(::CreateFontW(-args.Font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                          args.Font.Name.c_str())) {
  FitCaption();
}

void TLabel::SetCaption(const std::wstring& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Invalidate();
  FitCaption();
}

void TLabel::FitCaption() {
  if (!autoSize_) return;
  const HDC screen = ::GetDC(nullptr);
  SIZE extent{};
  {
    const SelectScope select(screen, font_.get());
    ::GetTextExtentPoint32W(screen, caption_.c_str(), static_cast<int>(caption_.size()), &extent);
  }
  ::ReleaseDC(nullptr, screen);
  SetBounds(Left(), Top(), extent.cx, Height());
}

void TLabel::Paint(HDC dc) const {
  RECT rect = BoundsRect();
  if (!transparent_) {
    const platform::UniqueBrush brush(::CreateSolidBrush(ColorToRGB(color_)));
    ::FillRect(dc, &rect, brush.get());
  }
  const SelectScope select(dc, font_.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColorToRGB(fontColor_));
  ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect, DT_LEFT | DT_TOP | DT_NOPREFIX);
}

}  // namespace ui
