// The one binder of the forms' hover pairs, driven by real mouse messages to a form of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include "windows/ui/Application.h"
#include "windows/ui/Controls.h"

namespace sljy::win {

namespace {

struct THoverForm : ui::TForm {
  explicit THoverForm(ui::TApplication* owner)
      : TForm(owner, {.ClassName = L"THoverForm", .ClientWidth = 200, .ClientHeight = 100, .Visible = true}),
        Highlighted(this, {.Picture = {.place = {20, 20, 60, 30}}, .Visible = false}),
        Plain(this, {.Picture = {.place = {20, 20, 60, 30}}}) {}
  ui::TImage Highlighted;  // under its plain twin, as the forms lay them out
  ui::TImage Plain;
};
THoverForm* HoverForm = nullptr;

constexpr POINT kOnTheButton{50, 35};
constexpr POINT kBeside{150, 80};

// Includes the form's own recheck of what is under the mouse after a picture appears or goes.
void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void MoveTo(POINT at) {
  POINT screen = at;
  ::ClientToScreen(HoverForm->Handle(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::SendMessageW(HoverForm->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  Pump();
}

void ClickAt(POINT at) {
  ::SendMessageW(HoverForm->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::SendMessageW(HoverForm->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  Pump();
}

class HoverPair : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.Initialize();
    app_.CreateForm(HoverForm);
    HoverForm->Show();  // the main form waits for Run otherwise; hover follows the mouse on the screen
    MoveTo(kBeside);
  }
  ui::TApplication app_;
  int clicks_ = 0;
  ui::TNotifyEvent count_ = [this](ui::TObject*) { ++clicks_; };
};

}  // namespace

TEST_F(HoverPair, EnteringSwapsInTheTwinLeavingSwapsBackAndBothFacesClick) {
  THoverForm& f = *HoverForm;
  ui::BindHoverPair(f.Plain, f.Highlighted, {.OnClick = count_});
  MoveTo(kOnTheButton);
  EXPECT_FALSE(f.Plain.Visible());
  EXPECT_TRUE(f.Highlighted.Visible());
  ClickAt(kOnTheButton);  // lands on the twin
  EXPECT_EQ(clicks_, 1);

  MoveTo(kBeside);
  EXPECT_TRUE(f.Plain.Visible());
  EXPECT_FALSE(f.Highlighted.Visible());
  ASSERT_TRUE(f.Plain.OnClick);
  f.Plain.OnClick(&f.Plain);
  EXPECT_EQ(clicks_, 2);
}

TEST_F(HoverPair, ALeaveHandlerTakesThePlaceOfTheSwapBack) {
  THoverForm& f = *HoverForm;
  int leaves = 0;
  ui::BindHoverPair(f.Plain, f.Highlighted,
                    {.OnClick = count_, .OnLeave = [&leaves](ui::TObject*) { ++leaves; }});
  MoveTo(kOnTheButton);
  MoveTo(kBeside);
  EXPECT_EQ(leaves, 1);
  // The title bar's reset puts every button back itself; the binder leaves the twin to it.
  EXPECT_FALSE(f.Plain.Visible());
  EXPECT_TRUE(f.Highlighted.Visible());
}

TEST_F(HoverPair, AnEnterHandlerTakesThePlaceOfTheSwapAndAClickCanNeedTheHighlight) {
  THoverForm& f = *HoverForm;
  int enters = 0;
  ui::BindHoverPair(
      f.Plain, f.Highlighted,
      {.OnClick = count_, .ClickOnHighlightedOnly = true, .OnEnter = [&enters](ui::TObject*) { ++enters; }});
  MoveTo(kOnTheButton);
  EXPECT_EQ(enters, 1);
  EXPECT_TRUE(f.Plain.Visible());
  EXPECT_FALSE(f.Highlighted.Visible());
  ClickAt(kOnTheButton);  // on the plain face: nothing
  EXPECT_EQ(clicks_, 0);

  f.Plain.Hide();
  f.Highlighted.Show();
  Pump();
  ClickAt(kOnTheButton);
  EXPECT_EQ(clicks_, 1);
}

}  // namespace sljy::win
