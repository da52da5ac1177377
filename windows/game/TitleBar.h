// The game window's title bar buttons: where they stand and which face each shows under the mouse.
// Every button is a plain picture with a highlighted twin at the same place; the form owns them.
#pragma once

#include "windows/ui/Controls.h"

namespace sljy::win::game {

struct TitleBarPictures {
  ui::TImage& PaymentButton;
  ui::TImage& PaymentButtonLit;
  ui::TImage& CommunityButton;
  ui::TImage& CommunityButtonLit;
  ui::TImage& ServiceButton;
  ui::TImage& ServiceButtonLit;
  ui::TImage& ClearCacheButton;
  ui::TImage& ClearCacheButtonLit;
  ui::TImage& RefreshButton;
  ui::TImage& RefreshButtonLit;
  ui::TImage& BossKeyButton;
  ui::TImage& BossKeyButtonLit;
  ui::TImage& MinimiseButton;
  ui::TImage& MinimiseButtonLit;
  ui::TImage& NormalButton;  // "back to normal", shown while full
  ui::TImage& NormalButtonLit;
  ui::TImage& FullButton;  // "to full", shown while normal
  ui::TImage& FullButtonLit;
  ui::TImage& CloseButton;
  ui::TImage& CloseButtonLit;
};

// What the buttons do. Leaving any highlighted picture runs reset; entering either plain face of the
// size toggle runs enterToggle instead of swapping in its twin.
struct TitleBarCommands {
  ui::TNotifyEvent payment;
  ui::TNotifyEvent community;
  ui::TNotifyEvent service;
  ui::TNotifyEvent clearCache;
  ui::TNotifyEvent refresh;
  ui::TNotifyEvent bossKey;  // on the highlighted picture alone
  ui::TNotifyEvent minimise;
  ui::TNotifyEvent toggle;
  ui::TNotifyEvent close;
  ui::TNotifyEvent reset;
  ui::TNotifyEvent enterToggle;
};

class TitleBar {
 public:
  explicit TitleBar(const TitleBarPictures& pictures) noexcept : p_(pictures) {}

  // Right-aligns the buttons in a bar clientWidth wide; a hidden close button leaves its place.
  void LayOut(int clientWidth, bool closeHidden, int dpi);
  // Every button a hover pair running its command.
  void Bind(const TitleBarCommands& commands);
  // Every button back to its plain face; the size toggle shows what fullMode offers.
  void ResetHover(bool fullMode, bool closeHidden);
  // The size toggle's highlighted face shows what a click does: back to normal while full, to full
  // while normal.
  void HighlightToggle(bool fullMode);
  // The size toggle's plain face after a change of mode, with no highlight.
  void ShowToggle(bool fullMode);

 private:
  TitleBarPictures p_;
};

}  // namespace sljy::win::game
