// The artwork's layout table as the build generates it: the design's values, and what the forms
// rely on in it.
#include "ArtworkLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace sljy::core {

namespace {

// Two boxes overlap when each starts before the other ends on both axes. The comparisons are
// strict, so boxes that merely share an edge count as apart: GameSiteButton ends at 175 + 131 =
// 306, exactly where PaymentButton starts, and 306 < 306 is false.
bool Overlap(const core::ScaledBounds& a, const core::ScaledBounds& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// Edges may coincide here, unlike in Overlap, so a box counts as inside itself. LauncherPage in
// the skin: right edge 463 + 636 = 1099 against 1200, bottom edge 177 + 418 = 595 against 700.
bool Inside(const core::ScaledBounds& inner, const core::ScaledBounds& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

}  // namespace

// The forms' design: a changed table shows here first.
TEST(ArtworkLayout, PicturesHaveTheDesignsPlacesAndSizes) {
  struct Expected {
    // A reference, so each row checks the generated constant itself rather than a copy of it.
    const art::Picture& picture;
    art::Form form;
    // The place is where the form draws the picture, in the layout's own units.
    int left, top, width, height;
    // The picture's own size is kept apart from its place because the two can differ:
    // GameSiteButton is 130 wide in a place of 131, Emblem is 25 by 25 in a place of 30 by 30.
    int pictureWidth, pictureHeight;
    bool alpha;
  };
  using enum art::Form;
  // A plain picture and its Lit twin have equal numbers in neighbouring rows, so moving a button
  // means changing both. BarNormalButton and BarFullButton also share one place, 627, 1.
  const Expected table[] = {
      {art::LauncherSkin, launcher, 0, 0, 1200, 700, 1200, 700, true},
      {art::GameSiteButton, launcher, 175, 115, 131, 41, 130, 41, false},
      {art::GameSiteButtonLit, launcher, 175, 115, 131, 41, 130, 41, false},
      {art::QuitButton, launcher, 1058, 71, 44, 29, 44, 29, true},
      {art::QuitButtonLit, launcher, 1058, 71, 44, 29, 44, 29, true},
      {art::MinimiseButton, launcher, 1000, 71, 44, 29, 44, 29, true},
      {art::MinimiseButtonLit, launcher, 1000, 71, 44, 29, 44, 29, true},
      {art::PaymentButton, launcher, 306, 115, 131, 41, 131, 41, false},
      {art::PaymentButtonLit, launcher, 306, 115, 131, 41, 131, 41, false},
      {art::ServiceButton, launcher, 981, 115, 131, 41, 129, 41, false},
      {art::ServiceButtonLit, launcher, 981, 115, 131, 41, 129, 41, false},
      {art::HomeButton, launcher, 1015, 604, 76, 21, 76, 21, false},
      {art::HomeButtonLit, launcher, 1015, 604, 76, 21, 76, 21, false},
      {art::ClearCacheButton, launcher, 927, 604, 76, 21, 76, 21, false},
      {art::ClearCacheButtonLit, launcher, 927, 604, 76, 21, 76, 21, false},
      {art::CommunityButton, launcher, 850, 115, 131, 41, 129, 41, false},
      {art::CommunityButtonLit, launcher, 850, 115, 131, 41, 129, 41, false},
      {art::TitleBarBackground, game, 0, 0, 105, 30, 38, 30, false},
      {art::Emblem, game, 4, 3, 30, 30, 25, 25, true},
      {art::BarPaymentButton, game, 332, 6, 38, 18, 38, 18, false},
      {art::BarPaymentButtonLit, game, 332, 6, 38, 18, 38, 18, false},
      {art::BarCommunityButton, game, 368, 6, 38, 18, 38, 18, false},
      {art::BarCommunityButtonLit, game, 368, 6, 38, 18, 38, 18, false},
      {art::BarServiceButton, game, 400, 6, 38, 18, 38, 18, false},
      {art::BarServiceButtonLit, game, 400, 6, 38, 18, 38, 18, false},
      {art::BarClearCacheButton, game, 440, 6, 38, 18, 38, 18, false},
      {art::BarClearCacheButtonLit, game, 440, 6, 38, 18, 38, 18, false},
      {art::BarRefreshButton, game, 484, 6, 38, 18, 38, 18, false},
      {art::BarRefreshButtonLit, game, 484, 6, 38, 18, 38, 18, false},
      {art::BarBossKeyButton, game, 561, 1, 27, 27, 27, 27, true},
      {art::BarBossKeyButtonLit, game, 561, 1, 27, 27, 27, 27, true},
      {art::BarMinimiseButton, game, 593, 1, 28, 27, 28, 27, true},
      {art::BarMinimiseButtonLit, game, 593, 1, 28, 27, 28, 27, true},
      {art::BarNormalButton, game, 627, 1, 27, 27, 27, 27, true},
      {art::BarNormalButtonLit, game, 627, 1, 27, 27, 27, 27, true},
      {art::BarFullButton, game, 627, 1, 27, 27, 27, 27, true},
      {art::BarFullButtonLit, game, 627, 1, 27, 27, 27, 27, true},
      {art::BarCloseButton, game, 660, 1, 28, 27, 28, 27, true},
      {art::BarCloseButtonLit, game, 660, 1, 28, 27, 28, 27, true},
  };
  // Compares the two counts, so a picture added to the build needs a row here in the same change.
  // ASSERT ends the test at once, before the rows are read against an incomplete table.
  ASSERT_EQ(std::size(art::kPictures), std::size(table)) << "a picture without its design values here";
  for (const Expected& e : table) {
    SCOPED_TRACE(e.picture.file);
    // The name is wide text and the file is a narrow C string, so the file is widened character by
    // character through the iterator constructor. That is a plain cast of each character and fits
    // plain ASCII names.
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
  // These controls have a place but no picture, so there is no form, pixel size or alpha to
  // compare. The title bar is as wide as the launcher's skin, 1200, while its background picture
  // is placed 105 wide.
  const Expected table[] = {{art::LauncherPage, 463, 177, 636, 418},
                            {art::TitleBar, 0, 0, 1200, 30},
                            {art::TitleLabel, 32, 6, 20, 18},
                            {art::TitleSeparator, 256, 8, 3, 13}};
  for (const Expected& e : table) {
    EXPECT_EQ(e.place.left, e.left);
    EXPECT_EQ(e.place.top, e.top);
    EXPECT_EQ(e.place.width, e.width);
    EXPECT_EQ(e.place.height, e.height);
  }
}

// Each highlighted picture is named after its plain twin and lies exactly on it: the launcher's
// backdrop cuts holes for the plain pictures only, and the title bar lays out both at one left edge.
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
    // Both names are turned into std::string so that their text is compared and not their
    // pointers. For QuitButton the twin must be called QuitButtonLit.
    EXPECT_EQ(std::string(pair.highlighted.file), std::string(pair.plain.file) + "Lit");
  }
}

// The backdrop's region is the skin combined by exclusive or with each hole: that cuts holes only
// while they lie inside the skin and apart from one another.
TEST(ArtworkLayout, TheLaunchersHolesLieInsideTheSkinAndApart) {
  // The page is a hole without a hover pair, so it is put in by hand before the buttons.
  std::vector<core::ScaledBounds> holes{art::LauncherPage};
  // The plain twin stands for the pair: adding the highlighted one too would put two equal boxes
  // in the list and fail the overlap check below. Pairs of the game form are skipped, as their
  // places are relative to another form.
  for (const art::HoverPair& pair : art::kHoverPairs)
    if (pair.plain.form == art::Form::launcher) holes.push_back(pair.plain.place);
  // The page and eight launcher buttons. Without this count a filter that matched nothing would
  // leave the loops below with almost nothing to check, and the test would still pass. A new
  // launcher button raises the number.
  ASSERT_EQ(holes.size(), 9u);
  for (size_t i = 0; i < holes.size(); ++i) {
    EXPECT_TRUE(Inside(holes[i], art::LauncherSkin.place)) << i;
    // Overlap gives the same answer either way round, so starting at i + 1 checks each pair once
    // and keeps a hole from being compared with itself. Some neighbours touch exactly:
    // CommunityButton ends at 850 + 131 = 981, where ServiceButton starts.
    for (size_t j = i + 1; j < holes.size(); ++j)
      EXPECT_FALSE(Overlap(holes[i], holes[j])) << i << " and " << j;
  }
}

}  // namespace sljy::core
