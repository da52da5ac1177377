// The application object: owns the forms, runs the message loop, reports errors.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ErrorReport.h"
#include "Exception.h"
#include "Form.h"
#include "windows/platform/ComPtr.h"
#include "windows/platform/Handles.h"

namespace sljy::win::ui {

// Sees every message the loop takes from the queue before it is dispatched; Handled stops it.
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;

class TApplication;
class TApplicationEvents;

// Lets go of a form made by TApplication::MakeForm: destroys it as the application destroys its own.
struct TFormRelease {
  TApplication* application = nullptr;
  void operator()(TForm* form) const noexcept;
};

// A form held by whoever made it, counted among the application's forms while it lives.
template <typename T>
using TFormPtr = std::unique_ptr<T, TFormRelease>;

class TApplication final : public TFormOwner, public TErrorSink {
 public:
  std::wstring Title;  // the error box's caption; the executable's name without extension

  // Becomes the global Application for its lifetime.
  TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // Destroys the forms it owns, last created first, then leaves the OLE apartment. Forms made by
  // MakeForm are their holders' to destroy, before this.
  ~TApplication();

  // Enters the OLE apartment that browser controls need on this thread.
  void Initialize();

  // Makes the form's global reference point at the form before its constructor runs, so the
  // constructor's callees can already reach it; a constructor that throws leaves it null again.
  // The first form created becomes the main form.
  template <typename T, typename... Args>
  void CreateForm(T*& reference, Args&&... args);

  // Makes a form whose caller holds it: nothing can reach it before its constructor has ended, and
  // it is destroyed when the holder lets it go. Otherwise as CreateForm: the first form made is the
  // main form, and one visible at creation is shown before this returns.
  template <typename T, typename... Args>
  TFormPtr<T> MakeForm(Args&&... args);

  // Shows the main form (while ShowMainForm is true) and runs the message loop until the main
  // form closes or Terminate is called.
  void Run();
  // Handles every message now in the queue as the loop would, then returns.
  void ProcessMessages();
  void Terminate() override;
  bool Terminated() const noexcept { return terminated_; }

  int MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags);
  // The plain message dialog: the text, the application's title and OK.
  void ShowMessage(const std::wstring& text);
  void ShowException(const Exception& e) override;

  TForm* MainForm() const noexcept { return mainForm_; }
  HICON Icon() const noexcept override { return icon_.get(); }
  HICON SmallIcon() const noexcept override { return smallIcon_.get(); }
  bool IsMainForm(const TForm* form) const noexcept override { return form && form == mainForm_; }
  bool CarriesTaskbarButton(const TForm* form) const noexcept override {
    return MainFormOnTaskBar && IsMainForm(form);
  }

  bool MainFormOnTaskBar = false;
  bool ShowMainForm = true;
  TMessageEvent OnMessage;

  // The window that owns a form created now: the main form while MainFormOnTaskBar is on, so that
  // it carries the only taskbar button; otherwise none, and every visible form has its own button.
  HWND OwnerForNewForm() const noexcept override;

 private:
  struct OwnedForm {
    TForm* form = nullptr;
    std::unique_ptr<TForm> owned;  // null for a form made by MakeForm
    std::function<void()> clearReference;
  };

  friend class TApplicationEvents;
  friend struct TFormRelease;

  void Adopt(TForm* form, std::unique_ptr<TForm> owned, std::function<void()> clearReference);
  void Release(TForm* form) noexcept;
  void ProcessMessage(MSG& msg);
  TForm* FormOf(HWND hwnd) const noexcept;
  HWND DialogOwner() const noexcept;

  std::vector<OwnedForm> forms_;
  std::vector<TApplicationEvents*> events_;
  TForm* mainForm_ = nullptr;
  platform::UniqueIcon icon_;
  platform::UniqueIcon smallIcon_;
  std::optional<platform::OleInitGuard> ole_;  // left after the forms are gone
  bool terminated_ = false;
};

// A form's own view of the application's messages: every live instance sees each queued message,
// after OnMessage and in creation order, until one of them sets Handled.
class TApplicationEvents {
 public:
  explicit TApplicationEvents(TApplication* application);
  TApplicationEvents(const TApplicationEvents&) = delete;
  TApplicationEvents& operator=(const TApplicationEvents&) = delete;
  ~TApplicationEvents();

  TMessageEvent OnMessage;

 private:
  TApplication* application_;
};

extern TApplication* Application;

template <typename T, typename... Args>
void TApplication::CreateForm(T*& reference, Args&&... args) {
  void* memory = ::operator new(sizeof(T));
  reference = static_cast<T*>(memory);
  T* form = nullptr;
  try {
    form = ::new (memory) T(this, std::forward<Args>(args)...);
  } catch (...) {
    reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  Adopt(form, std::unique_ptr<TForm>(form), [&reference] { reference = nullptr; });
}

template <typename T, typename... Args>
TFormPtr<T> TApplication::MakeForm(Args&&... args) {
  TFormPtr<T> form(new T(this, std::forward<Args>(args)...), TFormRelease{this});
  Adopt(form.get(), nullptr, [] {});
  return form;
}

}  // namespace sljy::win::ui
