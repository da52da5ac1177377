// The artwork's layout table as the build generates it: the design's values, and what the forms
// rely on in it.
#include "ArtworkLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace sljy::core {

namespace {

bool Overlap(const core::ScaledBounds& a, const core::ScaledBounds& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

bool Inside(const core::ScaledBounds& inner, const core::ScaledBounds& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

}  // namespace

// The forms' design: a changed table shows here first.
TEST(ArtworkLayout, PicturesHaveTheDesignsPlacesAndSizes) {
  struct Expected {
    const art::Picture& picture;
    art::Form form;
    int left, top, width, height;
    int pictureWidth, pictureHeight;
    bool alpha;
  };
  using enum art::Form;
  const Expected table[] = {
      {art::BgImage32, launcher, 0, 0, 1200, 700, 1200, 700, true},
      {art::OffWebSetBtn, launcher, 175, 115, 131, 41, 130, 41, false},
      {art::OffWebSetBtnHL, launcher, 175, 115, 131, 41, 130, 41, false},
      {art::CloseButtonImage, launcher, 1058, 71, 44, 29, 44, 29, true},
      {art::CloseButtonImageHL, launcher, 1058, 71, 44, 29, 44, 29, true},
      {art::MinimizeButtonImage, launcher, 1000, 71, 44, 29, 44, 29, true},
      {art::MinimizeButtonImageHL, launcher, 1000, 71, 44, 29, 44, 29, true},
      {art::PayWebButton, launcher, 306, 115, 131, 41, 131, 41, false},
      {art::PayWebButtonHL, launcher, 306, 115, 131, 41, 131, 41, false},
      {art::CustCtrBtn, launcher, 981, 115, 131, 41, 129, 41, false},
      {art::CustCtrBtnHL, launcher, 981, 115, 131, 41, 129, 41, false},
      {art::BackHomeBtn, launcher, 1015, 604, 76, 21, 76, 21, false},
      {art::BackHomeBtnHL, launcher, 1015, 604, 76, 21, 76, 21, false},
      {art::ClearCacheBtn, launcher, 927, 604, 76, 21, 76, 21, false},
      {art::ClearCacheBtnHL, launcher, 927, 604, 76, 21, 76, 21, false},
      {art::GameWebBtn, launcher, 850, 115, 131, 41, 129, 41, false},
      {art::GameWebButtonHL, launcher, 850, 115, 131, 41, 129, 41, false},
      {art::TitleBarBGImage, game, 0, 0, 105, 30, 38, 30, false},
      {art::Image2, game, 4, 3, 30, 30, 25, 25, true},
      {art::PayBtn, game, 332, 6, 38, 18, 38, 18, false},
      {art::PayBtnHL, game, 332, 6, 38, 18, 38, 18, false},
      {art::ComBtn, game, 368, 6, 38, 18, 38, 18, false},
      {art::ComBtnHL, game, 368, 6, 38, 18, 38, 18, false},
      {art::SerBtn, game, 400, 6, 38, 18, 38, 18, false},
      {art::SerBtnHL, game, 400, 6, 38, 18, 38, 18, false},
      {art::ClearBtn, game, 440, 6, 38, 18, 38, 18, false},
      {art::ClearBtnHL, game, 440, 6, 38, 18, 38, 18, false},
      {art::RufBtn, game, 484, 6, 38, 18, 38, 18, false},
      {art::RufBtnHL, game, 484, 6, 38, 18, 38, 18, false},
      {art::BossKeyImage, game, 561, 1, 27, 27, 27, 27, true},
      {art::BossKeyImageHL, game, 561, 1, 27, 27, 27, 27, true},
      {art::MinImage, game, 593, 1, 28, 27, 28, 27, true},
      {art::MinImageHL, game, 593, 1, 28, 27, 28, 27, true},
      {art::NormalImage, game, 627, 1, 27, 27, 27, 27, true},
      {art::NormalImageHL, game, 627, 1, 27, 27, 27, 27, true},
      {art::NmlFullImage, game, 627, 1, 27, 27, 27, 27, true},
      {art::NmlFullImageHL, game, 627, 1, 27, 27, 27, 27, true},
      {art::CloseImage, game, 660, 1, 28, 27, 28, 27, true},
      {art::CloseImageHL, game, 660, 1, 28, 27, 28, 27, true},
  };
  ASSERT_EQ(std::size(art::kPictures), std::size(table)) << "a picture without its design values here";
  for (const Expected& e : table) {
    SCOPED_TRACE(e.picture.file);
    EXPECT_EQ(std::wstring(e.picture.name),
              std::wstring(e.picture.file, e.picture.file + std::strlen(e.picture.file)));
    EXPECT_EQ(e.picture.form, e.form);
    EXPECT_EQ(e.picture.place.left, e.left);
    EXPECT_EQ(e.picture.place.top, e.top);
    EXPECT_EQ(e.picture.place.width, e.width);
    EXPECT_EQ(e.picture.place.height, e.height);
    EXPECT_EQ(e.picture.width, e.pictureWidth);
    EXPECT_EQ(e.picture.height, e.pictureHeight);
    EXPECT_EQ(e.picture.alpha, e.alpha);
  }
}

TEST(ArtworkLayout, OtherControlsHaveTheDesignsPlaces) {
  struct Expected {
    const core::ScaledBounds& place;
    int left, top, width, height;
  };
  const Expected table[] = {{art::WebBrowser1, 463, 177, 636, 418},
                            {art::GridPanel1, 0, 0, 1200, 30},
                            {art::TitleLb, 32, 6, 20, 18},
                            {art::VLb, 256, 8, 3, 13}};
  for (const Expected& e : table) {
    EXPECT_EQ(e.place.left, e.left);
    EXPECT_EQ(e.place.top, e.top);
    EXPECT_EQ(e.place.width, e.width);
    EXPECT_EQ(e.place.height, e.height);
  }
}

// Each highlighted picture lies exactly on its plain twin: the launcher's backdrop cuts holes for the
// plain pictures only, and the title bar lays out both at one left edge.
TEST(ArtworkLayout, EveryTwinIsItsPlainPictureHighlighted) {
  for (const art::HoverPair& pair : art::kHoverPairs) {
    SCOPED_TRACE(pair.plain.file);
    EXPECT_EQ(pair.highlighted.form, pair.plain.form);
    EXPECT_EQ(pair.highlighted.place.left, pair.plain.place.left);
    EXPECT_EQ(pair.highlighted.place.top, pair.plain.place.top);
    EXPECT_EQ(pair.highlighted.place.width, pair.plain.place.width);
    EXPECT_EQ(pair.highlighted.place.height, pair.plain.place.height);
    EXPECT_EQ(pair.highlighted.width, pair.plain.width);
    EXPECT_EQ(pair.highlighted.height, pair.plain.height);
    EXPECT_EQ(pair.highlighted.alpha, pair.plain.alpha);
    EXPECT_TRUE(std::string(pair.highlighted.file).ends_with("HL"));
  }
}

// The backdrop's region is the skin combined by exclusive or with each hole: that cuts holes only
// while they lie inside the skin and apart from one another.
TEST(ArtworkLayout, TheLaunchersHolesLieInsideTheSkinAndApart) {
  std::vector<core::ScaledBounds> holes{art::WebBrowser1};
  for (const art::HoverPair& pair : art::kHoverPairs)
    if (pair.plain.form == art::Form::launcher) holes.push_back(pair.plain.place);
  ASSERT_EQ(holes.size(), 9u);
  for (size_t i = 0; i < holes.size(); ++i) {
    EXPECT_TRUE(Inside(holes[i], art::BgImage32.place)) << i;
    for (size_t j = i + 1; j < holes.size(); ++j)
      EXPECT_FALSE(Overlap(holes[i], holes[j])) << i << " and " << j;
  }
}

}  // namespace sljy::core
