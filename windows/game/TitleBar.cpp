/*
 * Moves the title bar's pictures and switches visibility between each plain face and its
 * highlighted twin. LayOut measures the plain faces, lets core::LayOutTitleBar compute the
 * positions and applies each result to both faces of a button. Bind hands the commands to the
 * hover pairs, while ResetHover, ShowToggle and HighlightToggle set the faces directly. Neither
 * the window mode nor the hidden close button is remembered here, so callers pass the current
 * values each time.
 */
#include "TitleBar.h"

#include <utility>

#include "core/Placement.h"

namespace sljy::win::game {

void TitleBar::LayOut(int clientWidth, bool closeHidden, int dpi) {
  // The list is positional, so its order must follow the members of core::TitleBarWidths. Only
  // plain faces are measured; a twin of another width would not line up.
  const core::TitleBarWidths widths{
      p_.CloseButton.Width(),   p_.NormalButton.Width(),    p_.MinimiseButton.Width(),
      p_.BossKeyButton.Width(), p_.RefreshButton.Width(),   p_.ClearCacheButton.Width(),
      p_.ServiceButton.Width(), p_.CommunityButton.Width(), p_.PaymentButton.Width()};
  // This only hides. With closeHidden false nothing is shown here; the plain close button comes
  // back through ResetHover.
  if (closeHidden) {
    p_.CloseButton.Hide();
    p_.CloseButtonLit.Hide();
  }
  // The close button's present left edge is an input, so it has to be read before the loops below
  // move that button.
  const core::TitleBarLefts x =
      core::LayOutTitleBar(clientWidth, widths, closeHidden, p_.CloseButton.Left(), dpi);
  for (ui::TImage* p : {&p_.CloseButton, &p_.CloseButtonLit}) p->SetLeft(x.close);
  // Both toggle buttons share one place, since the mode lets only one of them show at a time.
  for (ui::TImage* p : {&p_.NormalButton, &p_.NormalButtonLit, &p_.FullButton, &p_.FullButtonLit})
    p->SetLeft(x.toggle);
  for (ui::TImage* p : {&p_.MinimiseButton, &p_.MinimiseButtonLit}) p->SetLeft(x.minimise);
  for (ui::TImage* p : {&p_.BossKeyButton, &p_.BossKeyButtonLit}) p->SetLeft(x.bossKey);
  for (ui::TImage* p : {&p_.RefreshButton, &p_.RefreshButtonLit}) p->SetLeft(x.refresh);
  for (ui::TImage* p : {&p_.ClearCacheButton, &p_.ClearCacheButtonLit}) p->SetLeft(x.clearCache);
  for (ui::TImage* p : {&p_.ServiceButton, &p_.ServiceButtonLit}) p->SetLeft(x.service);
  for (ui::TImage* p : {&p_.CommunityButton, &p_.CommunityButtonLit}) p->SetLeft(x.community);
  for (ui::TImage* p : {&p_.PaymentButton, &p_.PaymentButtonLit}) p->SetLeft(x.payment);
}

void TitleBar::Bind(const TitleBarCommands& c) {
  ui::BindHoverPair(p_.PaymentButton, p_.PaymentButtonLit, {.OnClick = c.payment, .OnLeave = c.reset});
  ui::BindHoverPair(p_.CommunityButton, p_.CommunityButtonLit, {.OnClick = c.community, .OnLeave = c.reset});
  ui::BindHoverPair(p_.ServiceButton, p_.ServiceButtonLit, {.OnClick = c.service, .OnLeave = c.reset});
  ui::BindHoverPair(p_.ClearCacheButton, p_.ClearCacheButtonLit,
                    {.OnClick = c.clearCache, .OnLeave = c.reset});
  ui::BindHoverPair(p_.RefreshButton, p_.RefreshButtonLit, {.OnClick = c.refresh, .OnLeave = c.reset});
  ui::BindHoverPair(p_.BossKeyButton, p_.BossKeyButtonLit,
                    {.OnClick = c.bossKey, .ClickOnHighlightedOnly = true, .OnLeave = c.reset});
  ui::BindHoverPair(p_.MinimiseButton, p_.MinimiseButtonLit, {.OnClick = c.minimise, .OnLeave = c.reset});
  // Both toggle pairs run the same commands and pass no mode along, so the handlers must know it
  // themselves.
  ui::BindHoverPair(p_.NormalButton, p_.NormalButtonLit,
                    {.OnClick = c.toggle, .OnEnter = c.enterToggle, .OnLeave = c.reset});
  ui::BindHoverPair(p_.FullButton, p_.FullButtonLit,
                    {.OnClick = c.toggle, .OnEnter = c.enterToggle, .OnLeave = c.reset});
  ui::BindHoverPair(p_.CloseButton, p_.CloseButtonLit, {.OnClick = c.close, .OnLeave = c.reset});
}

// Sets all four toggle pictures, so the result doesn't depend on what showed before: with fullMode
// true only NormalButtonLit is left visible, with false only FullButtonLit.
void TitleBar::HighlightToggle(bool fullMode) {
  p_.NormalButton.Hide();
  p_.FullButton.Hide();
  if (fullMode) {
    p_.FullButtonLit.Hide();
    p_.NormalButtonLit.Show();
  } else {
    p_.NormalButtonLit.Hide();
    p_.FullButtonLit.Show();
  }
}

void TitleBar::ShowToggle(bool fullMode) {
  p_.FullButton.SetVisible(!fullMode);
  p_.FullButtonLit.Hide();
  p_.NormalButton.SetVisible(fullMode);
  p_.NormalButtonLit.Hide();
}

void TitleBar::ResetHover(bool fullMode, bool closeHidden) {
  ShowToggle(fullMode);
  p_.MinimiseButton.Show();
  p_.MinimiseButtonLit.Hide();
  // A reset touches every button, whichever one the mouse left, so without this test leaving any
  // of them would bring a hidden close button back.
  if (!closeHidden) p_.CloseButton.Show();
  p_.CloseButtonLit.Hide();
  p_.BossKeyButton.Show();
  p_.BossKeyButtonLit.Hide();
  for (auto [plain, highlighted] : {std::pair{&p_.PaymentButton, &p_.PaymentButtonLit},
                                    std::pair{&p_.CommunityButton, &p_.CommunityButtonLit},
                                    std::pair{&p_.ServiceButton, &p_.ServiceButtonLit},
                                    std::pair{&p_.ClearCacheButton, &p_.ClearCacheButtonLit},
                                    std::pair{&p_.RefreshButton, &p_.RefreshButtonLit}}) {
    plain->Show();
    highlighted->Hide();
  }
}

}  // namespace sljy::win::game
