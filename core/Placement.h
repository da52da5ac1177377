// The game window's geometry as plain arithmetic: where it goes over the work area and where the
// title-bar buttons stand. No Windows header, so it is tested on its own; the buttons' widths are
// those of the artwork's layout.
#pragma once

#include <array>

#include "ArtworkLayout.h"
#include "core/Dpi.h"

namespace sljy::core {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Over the work area. With the taskbar along the bottom edge the height runs to the taskbar's
// top edge; without a taskbar there, or with one along another edge, the work area's own height.
Bounds WorkAreaPlacement(const Rect& workArea, const Rect* taskbar);

// The place that centres a window of the given size in the work area, the area's origin left out.
int CentredOffset(int areaExtent, int windowExtent);

// Widths of the title-bar picture groups, right to left.
struct TitleBarWidths {
  int close = art::BarCloseButton.place.width;
  int toggle = art::BarNormalButton.place.width;
  int minimise = art::BarMinimiseButton.place.width;
  int bossKey = art::BarBossKeyButton.place.width;
  int refresh = art::BarRefreshButton.place.width;
  int clearCache = art::BarClearCacheButton.place.width;
  int service = art::BarServiceButton.place.width;
  int community = art::BarCommunityButton.place.width;
  int payment = art::BarPaymentButton.place.width;
};

// Left edges, in the order of TitleBarWidths, from a running position that starts at the client
// width and moves left (single precision, truncated). A hidden close button takes no room and
// keeps its last place. Widths and places are pixels; the spaces between the pictures are 96-DPI
// units, scaled to the DPI.
struct TitleBarLefts {
  int close, toggle, minimise, bossKey, refresh, clearCache, service, community, payment;
};
TitleBarLefts LayOutTitleBar(int clientWidth, const TitleBarWidths& widths, bool closeHidden, int closeLeft,
                             int dpi = core::kDesignDpi);

}  // namespace sljy::core
