#include "Menus.h"

#include "Exception.h"

namespace sljy::win::ui {

TPopupMenu::TPopupMenu(std::vector<TMenuItem> items) : items_(std::move(items)), menu_(::CreatePopupMenu()) {
  if (!menu_) throw Exception(L"Cannot create a menu.");
  for (size_t i = 0; i < items_.size(); ++i) {
    const bool separator = items_[i].Caption == L"-";
    // Command identifiers start at 1: TrackPopupMenu answers 0 when nothing was chosen.
    ::AppendMenuW(menu_.get(), separator ? MF_SEPARATOR : MF_STRING, i + 1,
                  separator ? nullptr : items_[i].Caption.c_str());
  }
}

int TPopupMenu::Popup(HWND owner, int x, int y) {
  // A menu opened for a window in the background (the tray's case) closes when the user clicks
  // elsewhere only if that window is in front first.
  ::SetForegroundWindow(owner);
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(menu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, owner, nullptr));
  ::PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen <= 0 || chosen > static_cast<int>(items_.size())) return -1;
  const TMenuItem& item = items_[static_cast<size_t>(chosen - 1)];
  if (item.OnClick) item.OnClick(this);
  return chosen - 1;
}

}  // namespace sljy::win::ui
