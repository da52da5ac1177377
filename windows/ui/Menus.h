// A popup menu that owns its handle and reports the chosen item through the item's OnClick.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "windows/platform/Handles.h"

namespace sljy::win::ui {

struct TMenuItem {
  std::wstring Name;
  std::wstring Caption;  // "-" makes a separator
  TNotifyEvent OnClick;
};

class TPopupMenu : public TObject {
 public:
  explicit TPopupMenu(std::vector<TMenuItem> items);

  const std::vector<TMenuItem>& Items() const noexcept { return items_; }
  HMENU Handle() const noexcept { return menu_.get(); }

  // Shows the menu at a screen point for the given window and runs the chosen item's OnClick once
  // the menu has closed. Returns the chosen item's index, or -1.
  int Popup(HWND owner, int x, int y);

 private:
  std::vector<TMenuItem> items_;
  platform::UniqueMenu menu_;
};

}  // namespace sljy::win::ui
