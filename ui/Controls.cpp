/*
 * Decodes the program's PNG resources into premultiplied bitmaps and paints them, along with text,
 * as controls inside a parent's window. A picture asked for by name comes from the active preload
 * if that lists it, and is otherwise decoded on the spot. The preload's thread and its callers
 * share the entries under one mutex, while a second, process-wide mutex guards which preload is
 * active. Controls keep design bounds and derive their rectangle from the parent's DPI; changes to
 * them invalidate that rectangle, and painting happens later.
 */
#include "Controls.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "Exception.h"
#include "core/PngReader.h"
#include "core/Premultiply.h"
#include "core/Resample.h"

namespace ui {
namespace {

using platform::SelectScope;

// The span points into the loaded module, so nothing is copied or freed. No value means the
// resource is missing or could not be loaded.
std::optional<std::span<const unsigned char>> ResourceData(const wchar_t* name) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const HRSRC resource = ::FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  const HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::span<const unsigned char>(static_cast<const unsigned char*>(data),
                                        ::SizeofResource(module, resource));
}

// Guards which preload is active; each preload guards its own entries.
std::mutex preloadMutex;
TPicturePreload* activePreload = nullptr;

// The last parameter carries the caller's vector. TRUE goes on with the enumeration and FALSE ends
// it; an exception must not pass through the system's frames.
BOOL CALLBACK CollectPictureName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) noexcept {
  if (IS_INTRESOURCE(name)) return TRUE;
  try {
    const std::wstring text = name;
    // Finer versions are left out, since Load finds them from the base name. Were 150 in the list,
    // Skin_150 would be skipped and Skin kept.
    for (const int scale : kArtworkScales)
      if (scale != 100 && text.ends_with(L"_" + std::to_wstring(scale))) return TRUE;
    reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(text);
    return TRUE;
  } catch (...) {
    // Out of memory inside the system's enumeration: the names so far are preloaded, the rest are
    // decoded where they are asked for.
    return FALSE;
  }
}

}  // namespace

TPicturePreload::TPicturePreload(std::vector<std::wstring> names) {
  for (std::wstring& name : names) {
    entries_.emplace_back();
    entries_.back().name = std::move(name);
  }
  {
    const std::lock_guard lock(preloadMutex);
    if (activePreload) return;  // another one serves the process: this one stays idle
    activePreload = this;
  }
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (...) {
    // Without a thread each picture is decoded where it is asked for, as without a preload.
    const std::lock_guard lock(preloadMutex);
    activePreload = nullptr;
  }
}

// Withdraws the preload before stopping it. FromResource holds preloadMutex throughout Take, so
// the first block waits for a call in progress, and no new one can begin after it. The thread
// finishes the picture it is decoding, and the join keeps the entries alive until then.
TPicturePreload::~TPicturePreload() {
  {
    const std::lock_guard lock(preloadMutex);
    if (activePreload == this) activePreload = nullptr;
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (worker_.joinable()) worker_.join();
}

std::vector<std::wstring> TPicturePreload::ResourcePictureNames() {
  std::vector<std::wstring> names;
  ::EnumResourceNamesW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(10) /* RT_RCDATA */, CollectPictureName,
                       reinterpret_cast<LONG_PTR>(&names));
  return names;
}

size_t TPicturePreload::Pending() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

// Hands over the named picture and removes its entry. A queued entry is decoded by the caller, one
// being decoded is waited for, and a finished one is given out at once. False means there is no
// entry and the caller must decode; a decoding failure comes out as an exception.
bool TPicturePreload::Take(const std::wstring& name, std::shared_ptr<const TPicture>& picture) {
  std::unique_lock lock(mutex_);
  // Resource names are matched as FindResource matches them: without regard to case.
  auto find = [&] {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return ::CompareStringOrdinal(e.name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
  };
  auto entry = find();
  if (entry == entries_.end()) return false;
  if (entry->state == Entry::State::queued) {
    // Not reached yet: decoded here rather than after the ones before it.
    entries_.erase(entry);
    // Erasing under the lock kept the thread from choosing this entry too; unlocking lets it go on
    // with others during the decode.
    lock.unlock();
    picture = TPicture::Load(name.c_str());
    return true;
  }
  // The wait gives up the lock, and entries may be erased meanwhile, so the iterator is looked up
  // again at each check.
  changed_.wait(lock, [&] {
    entry = find();
    return entry == entries_.end() || entry->state == Entry::State::done;
  });
  if (entry == entries_.end()) return false;  // another thread took it meanwhile
  const Entry taken = std::move(*entry);
  entries_.erase(entry);
  if (taken.error) std::rethrow_exception(taken.error);
  picture = taken.picture;
  return true;
}

// Decodes outside the lock, so that Take can serve other pictures meanwhile. It calls Load, not
// FromResource: that would wait for preloadMutex while a caller holding it waits in Take for this
// thread, and neither would go on.
void TPicturePreload::Work() noexcept {
  for (;;) {
    std::wstring name;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
      const auto next = std::find_if(entries_.begin(), entries_.end(),
                                     [](const Entry& e) { return e.state == Entry::State::queued; });
      if (next == entries_.end()) return;
      next->state = Entry::State::decoding;
      name = next->name;
    }
    std::shared_ptr<const TPicture> picture;
    std::exception_ptr error;
    try {
      picture = TPicture::Load(name.c_str());
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      // Take removes an entry being decoded only once it is done: this one is still there.
      const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.name == name && e.state == Entry::State::decoding;
      });
      if (entry != entries_.end()) {
        entry->picture = std::move(picture);
        entry->error = error;
        entry->state = Entry::State::done;
      }
    }
    changed_.notify_all();
  }
}

// A top byte of 0xFF marks a system colour with its index in the low byte: 0xFF00000F asks for
// GetSysColor(15). Any other top byte is dropped, so 0x01123456 becomes 0x00123456.
COLORREF ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) == 0xFF000000u) return ::GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

// The bits pointer leads into the bitmap's own memory, so it is valid just as long as the handle
// beside it. At 4 bytes a pixel the rows need no padding: a width of 10 takes 40 bytes.
TPicture::Scaled TPicture::MakeScaled(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  platform::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) throw Exception(L"Out of system resources for a picture.");
  return Scaled{width, height, std::move(bitmap), static_cast<unsigned char*>(bits)};
}

TPicture::Scaled TPicture::Decode(const unsigned char* data, size_t size, bool* hasAlpha) {
  PngPicture png;
  try {
    png = DecodePng(std::span<const std::uint8_t>(data, size));
  } catch (const PngError& e) {
    const std::string what = e.what();
    throw Exception(L"PNG picture: " + std::wstring(what.begin(), what.end()));
  }
  Scaled decoded = MakeScaled(static_cast<int>(png.width), static_cast<int>(png.height));
  PremultiplyToBgra(png.rgba, std::span<std::uint8_t>(decoded.bits, png.rgba.size()));
  ::GdiFlush();
  if (hasAlpha) *hasAlpha = png.hasAlpha;
  return decoded;
}

std::shared_ptr<const TPicture> TPicture::FromPng(const unsigned char* data, size_t size) {
  bool hasAlpha = false;
  Scaled decoded = Decode(data, size, &hasAlpha);
  std::shared_ptr<TPicture> picture(new TPicture);
  picture->width_ = decoded.width;
  picture->height_ = decoded.height;
  picture->hasAlpha_ = hasAlpha;
  picture->bits_ = decoded.bits;
  picture->bitmap_ = std::move(decoded.bitmap);
  return picture;
}

// The finer pictures looked for are those the artwork's layout has the resources of.
static_assert(std::ranges::equal(art::kScales, kArtworkScales));

std::shared_ptr<const TPicture> TPicture::FromResource(const wchar_t* name) {
  std::shared_ptr<const TPicture> preloaded;
  {
    const std::lock_guard lock(preloadMutex);
    if (activePreload && activePreload->Take(name, preloaded)) return preloaded;
  }
  return Load(name);
}

// Decodes the base picture at once and notes where the finer ones lie; BitmapFor decodes those on
// first need. finer_ and decoded_ run in parallel, slot for slot.
std::shared_ptr<const TPicture> TPicture::Load(const wchar_t* name) {
  const std::optional<std::span<const unsigned char>> data = ResourceData(name);
  if (!data) throw Exception(L"Missing picture resource " + std::wstring(name));
  auto picture = std::const_pointer_cast<TPicture>(FromPng(data->data(), data->size()));
  for (const int scale : kArtworkScales) {
    if (scale == 100) continue;
    const std::wstring finerName = std::wstring(name) + L"_" + std::to_wstring(scale);
    if (const auto finer = ResourceData(finerName.c_str()))
      picture->finer_.push_back(Finer{scale, finer->data(), finer->size()});
  }
  picture->decoded_.resize(picture->finer_.size());
  return picture;
}

// The handle stays the picture's, and a later call for another size or DPI can free it, so use it
// at once. At the design DPI or for an empty size this is the base bitmap whatever its size, and
// the caller has to stretch it. Though const, it fills caches without a lock.
HBITMAP TPicture::BitmapFor(int width, int height, int dpi) const {
  if (dpi == kDesignDpi || width <= 0 || height <= 0) return bitmap_.get();
  if (sized_.bitmap && sized_.width == width && sized_.height == height && sizedDpi_ == dpi)
    return sized_.bitmap.get();
  // The coarsest artwork that is at least as fine as the DPI, else the finest there is.
  const int wanted = ArtworkScaleFor(dpi);
  const Scaled* source = nullptr;
  for (size_t i = 0; i < finer_.size() && !source && wanted > 100; ++i) {
    // Passes over a version that is too coarse unless it is the last. With 150 and 200 at hand, a
    // wanted 200 takes 200, and so does a wanted 250. This relies on ascending scales.
    if (finer_[i].scale < wanted && i + 1 < finer_.size()) continue;
    if (!decoded_[i].bitmap) decoded_[i] = Decode(finer_[i].data, finer_[i].size, nullptr);
    source = &decoded_[i];
  }
  const unsigned char* sourceBits = source ? source->bits : bits_;
  const int sourceWidth = source ? source->width : width_;
  const int sourceHeight = source ? source->height : height_;
  if (sourceWidth == width && sourceHeight == height) {
    sized_ = Scaled{};
    sizedDpi_ = dpi;
    return source ? source->bitmap.get() : bitmap_.get();
  }
  Scaled sized = MakeScaled(width, height);
  const auto count = [](int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; };
  ResamplePremultiplied(std::span<const std::uint8_t>(sourceBits, count(sourceWidth, sourceHeight)),
                        sourceWidth, sourceHeight, std::span<std::uint8_t>(sized.bits, count(width, height)),
                        width, height);
  ::GdiFlush();
  sized_ = std::move(sized);
  sizedDpi_ = dpi;
  return sized_.bitmap.get();
}

void TPicture::Draw(HDC dc, const RECT& dest, int dpi) const {
  const int width = dest.right - dest.left;
  const int height = dest.bottom - dest.top;
  const HBITMAP bitmap = BitmapFor(width, height, dpi);
  // The source extent is read from the bitmap, because BitmapFor may return one of another size
  // than the destination.
  BITMAP info{};
  ::GetObjectW(bitmap, sizeof info, &info);
  const platform::UniqueHdc source(::CreateCompatibleDC(dc));
  const SelectScope select(source.get(), bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::GdiAlphaBlend(dc, dest.left, dest.top, width, height, source.get(), 0, 0, info.bmWidth, info.bmHeight,
                  blend);
}

// Works out the rectangle before the parent learns of the control. The derived part is not built
// yet then, so a virtual call from InsertControl would reach TControl's version.
TControl::TControl(TControlParent* parent, const ScaledBounds& design, bool visible)
    : parent_(parent), design_(design), rect_{}, visible_(visible) {
  const ScaledBounds b = ScaleBounds(design_, parent_->Dpi());
  rect_ = RECT{b.left, b.top, b.left + b.width, b.top + b.height};
  parent_->InsertControl(this);
}

int TControl::Dpi() const noexcept { return parent_->Dpi(); }

void TControl::SetDesignSize(int width, int height) noexcept {
  design_.width = width;
  design_.height = height;
}

// Starts from the design bounds, not the current ones, so rounding does not build up over several
// DPI changes.
void TControl::ScaleForDpi() {
  const ScaledBounds b = ScaleBounds(design_, Dpi());
  SetBounds(b.left, b.top, b.width, b.height);
}

// Uses the parent, which must therefore outlive its controls.
TControl::~TControl() { parent_->RemoveControl(this); }

// Invalidate uses the current rectangle, so it runs once for the area left behind and once for the
// new one.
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

TImage::TImage(TControlParent* parent, const TImageArgs& args)
    : TControl(parent, args.Picture.place, args.Visible),
      stretch_(args.Stretch),
      autoSize_(args.AutoSize),
      center_(args.Center),
      transparent_(args.Transparent) {
  if (args.Picture.name) SetPicture(TPicture::FromResource(args.Picture.name));
}

// An auto-sized control takes the picture's size as its design size, so later DPI changes scale
// from that. With an empty pointer the size stays and Paint draws nothing.
void TImage::SetPicture(std::shared_ptr<const TPicture> picture) {
  picture_ = std::move(picture);
  if (autoSize_ && picture_) {
    // The picture's own size is in units; where the control stands now stays.
    SetDesignSize(picture_->Width(), picture_->Height());
    const ScaledBounds b = ScaleBounds(Design(), Dpi());
    SetBounds(Left(), Top(), b.width, b.height);
  }
  Invalidate();
}

// Repaints even if the bounds came out equal, when SetBounds invalidates nothing, because the
// choice of artwork depends on the DPI too.
void TImage::ScaleForDpi() {
  TControl::ScaleForDpi();
  Invalidate();
}

void TImage::Paint(HDC dc) const {
  if (!picture_) return;
  RECT dest = BoundsRect();
  if (!stretch_) {
    // The picture's size scales by the control's rule, so a picture as large as its control fills it.
    const ScaledBounds size =
        ScaleBounds({Design().left, Design().top, picture_->Width(), picture_->Height()}, Dpi());
    // A picture 60 wide in a control 100 wide starts 20 in. One 140 wide starts at -20 and is cut
    // equally on both sides by the clipping below.
    const int left = center_ ? dest.left + (Width() - size.width) / 2 : dest.left;
    const int top = center_ ? dest.top + (Height() - size.height) / 2 : dest.top;
    dest = RECT{left, top, left + size.width, top + size.height};
  }
  // Never beyond the control's own rectangle.
  const int saved = ::SaveDC(dc);
  const RECT bounds = BoundsRect();
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  if (transparent_ && !picture_->HasAlpha() && picture_->Width() > 0 && picture_->Height() > 0) {
    // An opaque picture shown transparently loses the colour of its bottom-left pixel.
    const unsigned char* pixel = picture_->Bits() + 4 * (picture_->Height() - 1) * picture_->Width();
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

// Entering is watched on the plain image, leaving on the highlighted one that takes its place.
// OnEnter and OnLeave each replace just their own half of the swap. The default handlers keep
// references, so both images must live as long as the handlers can run.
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
  // Copied here and moved on the next line; the other order could leave the plain image with an
  // emptied handler.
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
  MakeFont();
  FitCaption();
}

// The minus sign asks CreateFontW for a character height; a positive value would mean the cell
// height, which includes internal leading.
void TLabel::MakeFont() {
  font_.reset(::CreateFontW(-ScaleToDpi(fontArgs_.Height, Dpi()), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            DEFAULT_PITCH, fontArgs_.Name.c_str()));
}

// The base call resets the width from the design bounds, so fitting comes last, once the new font
// is in place.
void TLabel::ScaleForDpi() {
  TControl::ScaleForDpi();
  MakeFont();
  Invalidate();
  FitCaption();
}

// Invalidates by itself, because a new text of the same width leaves the bounds equal and
// SetBounds would repaint nothing.
void TLabel::SetCaption(const std::wstring& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Invalidate();
  FitCaption();
}

// Fits the width alone; the height stays, and an empty caption gives a width of 0. The inner block
// puts the old font back before the DC is released.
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

// The text mode is transparent even over a filled background, so DrawTextW adds none of its own.
// Prefix handling is off, so an ampersand shows as written.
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
