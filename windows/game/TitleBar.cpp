#include "TitleBar.h"

#include <utility>

#include "core/Placement.h"

namespace sljy::win::game {

void TitleBar::LayOut(int clientWidth, bool closeHidden, int dpi) {
  const core::TitleBarWidths widths{p_.CloseImage.Width(),   p_.NormalImage.Width(), p_.MinImage.Width(),
                                    p_.BossKeyImage.Width(), p_.RufBtn.Width(),      p_.ClearBtn.Width(),
                                    p_.SerBtn.Width(),       p_.ComBtn.Width(),      p_.PayBtn.Width()};
  if (closeHidden) {
    p_.CloseImage.Hide();
    p_.CloseImageHL.Hide();
  }
  const core::TitleBarLefts x =
      core::LayOutTitleBar(clientWidth, widths, closeHidden, p_.CloseImage.Left(), dpi);
  for (ui::TImage* p : {&p_.CloseImage, &p_.CloseImageHL}) p->SetLeft(x.close);
  for (ui::TImage* p : {&p_.NormalImage, &p_.NormalImageHL, &p_.NmlFullImage, &p_.NmlFullImageHL})
    p->SetLeft(x.toggle);
  for (ui::TImage* p : {&p_.MinImage, &p_.MinImageHL}) p->SetLeft(x.minimise);
  for (ui::TImage* p : {&p_.BossKeyImage, &p_.BossKeyImageHL}) p->SetLeft(x.bossKey);
  for (ui::TImage* p : {&p_.RufBtn, &p_.RufBtnHL}) p->SetLeft(x.refresh);
  for (ui::TImage* p : {&p_.ClearBtn, &p_.ClearBtnHL}) p->SetLeft(x.clearCache);
  for (ui::TImage* p : {&p_.SerBtn, &p_.SerBtnHL}) p->SetLeft(x.service);
  for (ui::TImage* p : {&p_.ComBtn, &p_.ComBtnHL}) p->SetLeft(x.community);
  for (ui::TImage* p : {&p_.PayBtn, &p_.PayBtnHL}) p->SetLeft(x.payment);
}

void TitleBar::Bind(const TitleBarCommands& c) {
  ui::BindHoverPair(p_.PayBtn, p_.PayBtnHL, {.OnClick = c.payment, .OnLeave = c.reset});
  ui::BindHoverPair(p_.ComBtn, p_.ComBtnHL, {.OnClick = c.community, .OnLeave = c.reset});
  ui::BindHoverPair(p_.SerBtn, p_.SerBtnHL, {.OnClick = c.service, .OnLeave = c.reset});
  ui::BindHoverPair(p_.ClearBtn, p_.ClearBtnHL, {.OnClick = c.clearCache, .OnLeave = c.reset});
  ui::BindHoverPair(p_.RufBtn, p_.RufBtnHL, {.OnClick = c.refresh, .OnLeave = c.reset});
  ui::BindHoverPair(p_.BossKeyImage, p_.BossKeyImageHL,
                    {.OnClick = c.bossKey, .ClickOnHighlightedOnly = true, .OnLeave = c.reset});
  ui::BindHoverPair(p_.MinImage, p_.MinImageHL, {.OnClick = c.minimise, .OnLeave = c.reset});
  ui::BindHoverPair(p_.NormalImage, p_.NormalImageHL,
                    {.OnClick = c.toggle, .OnEnter = c.enterToggle, .OnLeave = c.reset});
  ui::BindHoverPair(p_.NmlFullImage, p_.NmlFullImageHL,
                    {.OnClick = c.toggle, .OnEnter = c.enterToggle, .OnLeave = c.reset});
  ui::BindHoverPair(p_.CloseImage, p_.CloseImageHL, {.OnClick = c.close, .OnLeave = c.reset});
}

void TitleBar::HighlightToggle(bool fullMode) {
  p_.NormalImage.Hide();
  p_.NmlFullImage.Hide();
  if (fullMode) {
    p_.NmlFullImageHL.Hide();
    p_.NormalImageHL.Show();
  } else {
    p_.NormalImageHL.Hide();
    p_.NmlFullImageHL.Show();
  }
}

void TitleBar::ShowToggle(bool fullMode) {
  p_.NmlFullImage.SetVisible(!fullMode);
  p_.NmlFullImageHL.Hide();
  p_.NormalImage.SetVisible(fullMode);
  p_.NormalImageHL.Hide();
}

void TitleBar::ResetHover(bool fullMode, bool closeHidden) {
  ShowToggle(fullMode);
  p_.MinImage.Show();
  p_.MinImageHL.Hide();
  if (!closeHidden) p_.CloseImage.Show();
  p_.CloseImageHL.Hide();
  p_.BossKeyImage.Show();
  p_.BossKeyImageHL.Hide();
  for (auto [plain, highlighted] :
       {std::pair{&p_.PayBtn, &p_.PayBtnHL}, std::pair{&p_.ComBtn, &p_.ComBtnHL},
        std::pair{&p_.SerBtn, &p_.SerBtnHL}, std::pair{&p_.ClearBtn, &p_.ClearBtnHL},
        std::pair{&p_.RufBtn, &p_.RufBtnHL}}) {
    plain->Show();
    highlighted->Hide();
  }
}

}  // namespace sljy::win::game
