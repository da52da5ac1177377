/*
 * Works out window and title-bar positions from plain numbers, with no call to the windowing
 * system.
 */
#include "core/Placement.h"

namespace sljy::core {

Bounds WorkAreaPlacement(const Rect& workArea, const Rect* taskbar) {
  // A null taskbar stops the test at once, and an empty rectangle fails it; a bar must also span
  // the work area's full width.
  const bool alongBottom = taskbar && taskbar->right > taskbar->left && taskbar->bottom > taskbar->top &&
                           taskbar->left <= workArea.left && taskbar->right >= workArea.right &&
                           taskbar->top >= workArea.bottom;
  return Bounds{workArea.left, workArea.top, workArea.right - workArea.left,
                alongBottom ? taskbar->top : workArea.bottom - workArea.top};
}

// Each half is truncated by itself: 100 and 51 give 50 - 25 = 25, while halving the difference
// would give 24. A window larger than the area gives a negative place.
int CentredOffset(int areaExtent, int windowExtent) { return areaExtent / 2 - windowExtent / 2; }

TitleBarLefts LayOutTitleBar(int clientWidth, const TitleBarWidths& widths, bool closeHidden, int closeLeft,
                             int dpi) {
  const auto kSpace = static_cast<float>(core::ScaleToDpi(3, dpi));
  // Between the window buttons and the text buttons.
  const auto kGap = static_cast<float>(core::ScaleToDpi(10, dpi));
  float x = static_cast<float>(clientWidth);
  // Moves the shared edge x, so the calls below must keep the buttons' right-to-left order.
  auto step = [&x](int width, float space) {
    x -= static_cast<float>(width) + space;
    return static_cast<int>(x);
  };
  TitleBarLefts lefts{};
  lefts.close = closeHidden ? closeLeft : step(widths.close, kSpace);
  lefts.toggle = step(widths.toggle, kSpace);
  lefts.minimise = step(widths.minimise, kSpace);
  lefts.bossKey = step(widths.bossKey, kSpace);
  lefts.refresh = step(widths.refresh, kGap);
  lefts.clearCache = step(widths.clearCache, kSpace);
  lefts.service = step(widths.service, kSpace);
  lefts.community = step(widths.community, kSpace);
  lefts.payment = step(widths.payment, kSpace);
  return lefts;
}

}  // namespace sljy::core
