// A control with a window of its own: it paints its background and its windowless controls and
// routes the mouse to them. Forms and panels are built on it.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "ErrorReport.h"
#include "windows/platform/Handles.h"

namespace sljy::win::ui {

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

class TWinControl : public TObject, public TControlParent {
 public:
  ~TWinControl() override;

  HWND Handle() const noexcept override { return window_.get(); }
  // Destroys the window while this object is still whole, so that no message of the destruction
  // reaches a half-destroyed control; its child windows go with it. The destructor does it otherwise.
  void DestroyHandle() noexcept;

  // Left and Top are in the parent's client area (the screen for a top-level window).
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void SetLeft(int value);
  void SetTop(int value);
  void SetWidth(int value);
  void SetHeight(int value);
  virtual void SetBounds(int left, int top, int width, int height);

  TColor Color() const noexcept { return color_; }
  bool DoubleBuffered() const noexcept { return doubleBuffered_; }

  // The DPI the control is laid out for; its design is in 96-DPI units.
  int Dpi() const noexcept override { return dpi_; }
  // 96-DPI units in pixels at the control's DPI.
  int Scaled(int units) const { return core::ScaleToDpi(units, dpi_); }
  // Lays the windowless controls out again for a new DPI.
  void ChangeDpi(int dpi);

  void Invalidate();
  void Refresh();  // repaints now, children included

  TNotifyEvent OnPaint;
  TNotifyEvent OnResize;

 protected:
  friend class TControl;

  TWinControl(TColor color, bool doubleBuffered) noexcept : color_(color), doubleBuffered_(doubleBuffered) {}

  // Creates the window; its messages come to WndProc from the first one on.
  void CreateHandle(DWORD exStyle, const wchar_t* className, const std::wstring& caption, DWORD style,
                    int left, int top, int width, int height, HWND parent);
  static ATOM RegisterClassFor(const wchar_t* className, HICON icon, HICON smallIcon);
  void SetDpi(int dpi) noexcept { dpi_ = dpi; }

  // The handling of every message. An override calls its base first and then adjusts Result.
  virtual void WndProc(TMessage& message);
  // What lies under the windowless controls: the control's colour unless an override draws more.
  virtual void PaintBackground(HDC dc, const RECT& client) const;

 private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
  RECT BoundsInParent() const;
  void Paint();

  // Windowless controls: painted in creation order, the later above the earlier; the topmost
  // visible one under the mouse gets its events.
  void InsertControl(TControl* control) override;
  void RemoveControl(TControl* control) noexcept override;
  void ControlVisibilityChanged(TControl* control) override;
  void PaintControls(HDC dc, const RECT& area) const;
  TControl* ControlAt(int x, int y) const noexcept;
  void SetHover(TControl* control);
  void RecheckHover();
  void MouseMoved(int x, int y);
  void MouseButton(UINT msg, int x, int y);

  platform::UniqueHwnd window_;  // set by the window's first message, released by its last
  int dpi_ = core::kDesignDpi;
  TColor color_;
  bool doubleBuffered_;
  platform::UniqueBitmap backBuffer_;  // the double buffer, kept while the size stays
  SIZE backBufferSize_{};
  std::vector<TControl*> controls_;
  TControl* hover_ = nullptr;    // the control under the mouse
  TControl* pressed_ = nullptr;  // the control a button went down on, while the mouse is captured
  bool trackingLeave_ = false;
};

// Place and size in 96-DPI units.
struct TPanelArgs {
  core::ScaledBounds Bounds{0, 0, 185, 41};
  TColor Color = clBtnFace;
  bool DoubleBuffered = false;
};

// A child window with a background of its own colour, holding windowless controls. It takes its
// parent's DPI.
class TPanel : public TWinControl {
 public:
  TPanel(TWinControl* parent, const TPanelArgs& args);
};

// The Shift, Alt and Ctrl keys as they are now.
TShiftState CurrentShiftState();

}  // namespace sljy::win::ui
