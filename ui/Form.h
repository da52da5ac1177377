// The form base class: a borderless top-level window with the class library's settings, events
// and an overridable window procedure.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "platform/Handles.h"

namespace ui {

class TApplication;

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

enum class TCloseAction { caNone, caHide, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TPosition { poDesigned, poScreenCenter };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// What a form file says of the window itself. Every form is borderless.
struct TFormSettings {
  const wchar_t* ClassName = L"TForm";  // window class, named after the form's class
  std::wstring Caption;
  int Left = 0;
  int Top = 0;
  int ClientWidth = 320;
  int ClientHeight = 240;
  TPosition Position = TPosition::poDesigned;  // poScreenCenter centres at the first Show
  TColor Color = clBtnFace;
  bool TransparentColor = false;  // pixels of TransparentColorValue are see-through and click-through
  TColor TransparentColorValue = clBlack;
  bool AlphaBlend = false;
  BYTE AlphaBlendValue = 255;
  bool KeyPreview = false;  // key events reach the form before its child windows
  bool DoubleBuffered = false;
  bool Visible = false;  // shown once construction ends (the main form: when Run starts)
};

class TForm : public TObject {
 public:
  TForm(TApplication* owner, const TFormSettings& settings);
  ~TForm() override;

  HWND Handle() const noexcept { return handle_; }
  const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(const std::wstring& caption);

  void Show();
  void Hide();
  // The main form ends the application; any other form hides unless OnClose says otherwise.
  void Close();
  bool Visible() const noexcept { return visible_; }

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
  void SetBounds(int left, int top, int width, int height);

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  TColor Color() const noexcept { return color_; }
  bool KeyPreview() const noexcept { return keyPreview_; }
  bool DoubleBuffered() const noexcept { return doubleBuffered_; }

  void Invalidate();
  void Refresh();  // repaints now
  void BringToFront();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnPaint;
  TNotifyEvent OnResize;
  TCloseEvent OnClose;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // Key messages for the form's child windows when KeyPreview is on; true when a handler consumed it.
  bool PreviewKey(const MSG& msg);

 protected:
  friend class TControl;
  // The form's handling of every message. An override calls this first and then adjusts Result.
  virtual void WndProc(TMessage& message);

  // The device context of the paint in progress, for OnPaint handlers; null outside a paint.
  HDC PaintDC() const noexcept { return paintDc_; }

 private:
  friend class TApplication;

  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
  static ATOM RegisterClassFor(const wchar_t* className);
  void AfterConstruction(bool isMainForm);
  void BeforeDestruction();
  void Paint();
  bool DispatchKey(UINT msg, WPARAM& key, LPARAM lParam);

  // Windowless controls: painted in creation order, the later above the earlier; the topmost
  // visible one under the mouse gets its events.
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control) noexcept;
  void ControlVisibilityChanged(TControl* control);
  void PaintControls(HDC dc, const RECT& area) const;
  TControl* ControlAt(int x, int y) const noexcept;
  void SetHover(TControl* control);
  void RecheckHover();
  void MouseMoved(int x, int y);
  void MouseButton(UINT msg, int x, int y);

  TApplication* owner_;
  HWND handle_ = nullptr;
  std::wstring caption_;
  TPosition position_;
  TColor color_;
  bool keyPreview_;
  bool doubleBuffered_;
  bool visibleAtCreation_;
  bool visible_ = false;
  bool shownOnce_ = false;
  HDC paintDc_ = nullptr;
  platform::UniqueBitmap backBuffer_;  // the double buffer
  SIZE backBufferSize_{};
  std::vector<TControl*> controls_;
  TControl* hover_ = nullptr;    // the control under the mouse
  TControl* pressed_ = nullptr;  // the control a button went down on, while the mouse is captured
  bool trackingLeave_ = false;
  bool wasMinimized_ = false;
};

// Turns a TColor into the COLORREF to paint with.
COLORREF ColorToRGB(TColor color);

}  // namespace ui
