/*
 * Keeps the list of live forms and pumps the thread's messages. Creating a form enters it through
 * Adopt; it leaves through Release when a holder lets go, or in the destructor when the
 * application owns it. Each queued message passes OnMessage, then the registered events objects,
 * then key preview by its form, and is dispatched only if none of them took it. The main form
 * pointer, set by the first form adopted, also steers window ownership, taskbar buttons and dialog
 * parents.
 */
#include "Application.h"

#include <ole2.h>

#include <algorithm>

#include "core/PathText.h"
#include "windows/platform/Shell.h"

namespace sljy::win::ui {

TApplication* Application = nullptr;

namespace {

constexpr wchar_t kMainIconName[] = L"MAINICON";

// Loaded without LR_SHARED, so each icon belongs to the caller, here the two icon members.
HICON LoadMainIcon(int size) {
  return static_cast<HICON>(
      ::LoadImageW(::GetModuleHandleW(nullptr), kMainIconName, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

TApplication::TApplication()
    : Title(core::ExtractFileBaseName(platform::ModuleFileName())),
      icon_(LoadMainIcon(::GetSystemMetrics(SM_CXICON))),
      smallIcon_(LoadMainIcon(::GetSystemMetrics(SM_CXSMICON))) {
  Application = this;
  SetErrorSink(this);
}

TApplication::~TApplication() {
  // Last created first: owned windows go before their owner.
  while (!forms_.empty()) {
    // The entry leaves the list before teardown starts, so FormOf no longer finds the form while
    // its window is being destroyed.
    OwnedForm entry = std::move(forms_.back());
    forms_.pop_back();
    if (entry.form == mainForm_) mainForm_ = nullptr;
    // A held form outliving the application is its holder's fault; it is left to the holder.
    if (!entry.owned) continue;
    entry.form->BeforeDestruction();
    // The others no longer reach it; then its window goes while the form is whole, then the form.
    entry.clearReference();
    entry.form->DestroyHandle();
    entry.owned.reset();
  }
  if (Application == this) {
    Application = nullptr;
    SetErrorSink(nullptr);
  }
}

void TApplication::Initialize() {
  // A failed attempt is replaced by a new one on the next call; a successful one is kept, so
  // repeated calls are harmless.
  if (!ole_ || !ole_->ok()) ole_.emplace();
}

HWND TApplication::OwnerForNewForm() const noexcept {
  return MainFormOnTaskBar && mainForm_ ? mainForm_->Handle() : nullptr;
}

void TApplication::Adopt(TForm* form, std::unique_ptr<TForm> owned, std::function<void()> clearReference) {
  try {
    // Growing the list is the step that can run out of memory, so it comes first. If it throws,
    // the global reference is cleared and the owned pointer frees the form.
    forms_.reserve(forms_.size() + 1);
  } catch (...) {
    clearReference();
    throw;
  }
  forms_.push_back(OwnedForm{form, std::move(owned), std::move(clearReference)});
  // Settled before AfterConstruction, so IsMainForm already answers correctly for a form that asks
  // from there.
  const bool isMainForm = mainForm_ == nullptr;
  if (isMainForm) mainForm_ = form;
  form->AfterConstruction(isMainForm);
}

void TApplication::Release(TForm* form) noexcept {
  const auto entry = std::find_if(forms_.begin(), forms_.end(),
                                  [form](const OwnedForm& owned) { return owned.form == form; });
  // A form whose adoption failed early has no entry; it still loses its window and is deleted
  // below.
  if (entry != forms_.end()) {
    form->BeforeDestruction();
    forms_.erase(entry);
  }
  if (form == mainForm_) mainForm_ = nullptr;
  // The window goes while the object is still whole, so messages sent during its destruction reach
  // the derived class.
  form->DestroyHandle();
  delete form;
}

void TFormRelease::operator()(TForm* form) const noexcept {
  if (application)
    application->Release(form);
  else
    delete form;
}

void TApplication::Run() {
  if (!mainForm_) return;
  if (ShowMainForm) mainForm_->Show();
  MSG msg;
  while (!terminated_) {
    const BOOL result = ::GetMessageW(&msg, nullptr, 0, 0);
    // Zero is WM_QUIT and -1 an error; both end the loop.
    if (result == 0 || result == -1) break;
    ProcessMessage(msg);
  }
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (!terminated_ && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Peeking has removed the quit message, so without reposting it the outer Run would go on
    // waiting.
    if (msg.message == WM_QUIT) {
      // Left for the loop that waits for it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ProcessMessage(msg);
  }
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  ::PostQuitMessage(0);
}

void TApplication::ProcessMessage(MSG& msg) {
  bool handled = false;
  auto offer = [&](const TMessageEvent& handler) {
    if (!handler || handled) return;
    // A hook that fails has handled the message: it is not dispatched half-processed.
    if (!Guarded([&] { handler(msg, handled); })) handled = true;
  };
  offer(OnMessage);
  // By index: a handler may end a form and with it an events object.
  for (size_t i = 0; i < events_.size() && !handled; ++i) {
    // A copy, because the handler may destroy the events object that holds the original while it
    // is still running.
    const TMessageEvent handler = events_[i]->OnMessage;
    offer(handler);
  }
  if (handled) return;
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    // The focus is usually in a child control, so the form is looked up from the top-level window
    // above it.
    if (TForm* form = FormOf(::GetAncestor(msg.hwnd, GA_ROOT))) {
      bool consumed = true;  // a failed preview drops the key
      Guarded([&] { consumed = form->PreviewKey(msg); });
      if (consumed) return;
    }
  }
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

TForm* TApplication::FormOf(HWND hwnd) const noexcept {
  for (const OwnedForm& owned : forms_)
    if (owned.form->Handle() == hwnd) return owned.form;
  return nullptr;
}

HWND TApplication::DialogOwner() const noexcept {
  const HWND active = ::GetActiveWindow();
  if (active && FormOf(active)) return active;
  // A hidden main form is not used as owner; the box then has none.
  return mainForm_ && ::IsWindowVisible(mainForm_->Handle()) ? mainForm_->Handle() : nullptr;
}

int TApplication::MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  return ::MessageBoxW(DialogOwner(), text.c_str(), caption.c_str(), flags);
}

void TApplication::ShowMessage(const std::wstring& text) {
  ::MessageBoxW(DialogOwner(), text.c_str(), Title.c_str(), MB_OK);
}

void TApplication::ShowException(const Exception& e) {
  ::MessageBoxW(DialogOwner(), e.Message().c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
}

TApplicationEvents::TApplicationEvents(TApplication* application) : application_(application) {
  // Appending keeps creation order, which is the order messages are offered in.
  if (application_) application_->events_.push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (!application_) return;
  auto& events = application_->events_;
  events.erase(std::remove(events.begin(), events.end(), this), events.end());
}

}  // namespace sljy::win::ui
