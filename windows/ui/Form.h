// The form base class: a borderless top-level window with the class library's settings and events.
#pragma once

#include <windows.h>

#include <string>

#include "WinControl.h"

namespace sljy::win::ui {

class TApplication;
class TForm;

// What a form asks of the application that owns it.
class TFormOwner {
 public:
  virtual HICON Icon() const noexcept = 0;
  virtual HICON SmallIcon() const noexcept = 0;
  // The window that owns a form created now; none for the main form.
  virtual HWND OwnerForNewForm() const noexcept = 0;
  virtual bool IsMainForm(const TForm* form) const noexcept = 0;
  // The main form carries the only taskbar button and takes the other forms with it.
  virtual bool CarriesTaskbarButton(const TForm* form) const noexcept = 0;
  // Ends the message loop.
  virtual void Terminate() = 0;

 protected:
  ~TFormOwner() = default;
};

enum class TCloseAction { caNone, caHide, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TPosition { poDesigned, poScreenCenter };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// What a form file says of the window itself. Every form is borderless. The client size is in
// 96-DPI units, scaled to the DPI of the monitor the window is on; Left and Top are screen pixels.
struct TFormSettings {
  const wchar_t* ClassName = L"TForm";  // window class, named after the form's class
  std::wstring Caption{};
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
  // Where the scaled window would be larger than its monitor's work area, it is laid out at the
  // highest DPI at which it fits (aspect kept) instead.
  bool FitToWorkArea = false;
};

class TForm : public TWinControl {
 public:
  TForm(TFormOwner* owner, const TFormSettings& settings);

  const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(const std::wstring& caption);

  void Show();
  void Hide();
  // The main form ends the application; any other form hides unless OnClose says otherwise.
  void Close();
  bool Visible() const noexcept { return visible_; }

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  bool KeyPreview() const noexcept { return keyPreview_; }
  void BringToFront();

  // The DPI to lay the form out at on a monitor of the given DPI whose work area is given.
  int LayoutDpi(int monitorDpi, const RECT& workArea) const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  // After the window has moved to a monitor of another DPI and its controls were scaled anew:
  // the place to lay out again what the form places itself.
  TNotifyEvent OnDpiChanged;

  // Key messages for the form's child windows when KeyPreview is on; true when a handler consumed it.
  bool PreviewKey(const MSG& msg);

 protected:
  void WndProc(TMessage& message) override;

 private:
  friend class TApplication;

  void AfterConstruction(bool isMainForm);
  void BeforeDestruction();
  bool DispatchKey(UINT msg, WPARAM& key);
  void DpiChanged(int monitorDpi, const RECT& suggested);

  TFormOwner* owner_;
  std::wstring caption_;
  TPosition position_;
  bool keyPreview_;
  bool visibleAtCreation_;
  int designWidth_;
  int designHeight_;
  bool fitToWorkArea_;
  bool visible_ = false;
  bool shownReported_ = false;  // the state OnShow/OnHide last told of
  bool shownOnce_ = false;
  bool wasMinimized_ = false;
};

}  // namespace sljy::win::ui
