// The start-up's picture preload, on the executable's own pictures.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ArtworkLayout.h"
#include "windows/ui/PictureStore.h"
#include "windows/ui/Exception.h"

namespace sljy::win {

namespace {

using ui::TPicture;
using ui::TPicturePreload;

// Compares the sizes first, because memcmp reads a's byte count from both buffers. The pixels lie
// without row padding at 4 bytes each, so a 10 by 5 picture compares 200 bytes.
bool SamePixels(const TPicture& a, const TPicture& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.HasAlpha() == b.HasAlpha() &&
         std::memcmp(a.Bits(), b.Bits(), static_cast<size_t>(a.Width()) * a.Height() * 4) == 0;
}

bool Holds(const std::vector<std::wstring>& names, const wchar_t* name) {
  return std::any_of(names.begin(), names.end(), [&](const std::wstring& n) {
    return ::CompareStringOrdinal(n.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL;
  });
}

}  // namespace

TEST(PicturePreload, NamesTheFormsPicturesTheLaunchersFirst) {
  const std::vector<std::wstring> names = TPicturePreload::StartupPictureNames();
  ASSERT_FALSE(names.empty());
  // The launcher's first paint needs its skin before anything else.
  EXPECT_EQ(names.front(), L"LauncherSkin");
  EXPECT_TRUE(Holds(names, L"BarCloseButton"));
  // Stays true from the first game picture on, so the order launcher, game, launcher fails, while
  // launcher, launcher, game passes.
  bool gameSeen = false;
  for (const std::wstring& name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const auto picture = std::find_if(std::begin(art::kPictures), std::end(art::kPictures),
                                      [&](const art::Picture& p) { return name == p.name; });
    ASSERT_NE(picture, std::end(art::kPictures)) << "only what a form shows";
    if (picture->form == art::Form::game) gameSeen = true;
    EXPECT_FALSE(gameSeen && picture->form == art::Form::launcher) << "a launcher picture after the game's";
    EXPECT_NE(::FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10)), nullptr);
  }
  EXPECT_EQ(names.size(), std::size(art::kPictures)) << "each once";
}

TEST(PicturePreload, HandsOutEachPictureOnceAsADirectDecodeWouldMakeIt) {
  const std::vector<std::wstring> names = TPicturePreload::StartupPictureNames();
  ASSERT_GT(names.size(), 2u);
  TPicturePreload preload(names);
  // Exact although the thread is already running: a decoded picture still counts as pending until
  // it is handed out.
  EXPECT_EQ(preload.Pending(), names.size());
  // Backwards, so that some are still queued when asked for and some are done.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    SCOPED_TRACE(std::string(name->begin(), name->end()));
    const auto preloaded = TPicture::FromResource(name->c_str());
    const auto direct = TPicture::FromResource(name->c_str());  // handed out already: decoded anew
    ASSERT_TRUE(preloaded && direct);
    EXPECT_NE(preloaded, direct) << "each control gets a picture of its own";
    EXPECT_TRUE(SamePixels(*preloaded, *direct));
  }
  EXPECT_EQ(preload.Pending(), 0u);
}

TEST(PicturePreload, AMissingPictureFailsAsItWouldWithout) {
  TPicturePreload preload({L"NoSuchPicture", L"LauncherSkin"});
  // Either the thread has met the failure and stored it for this call to rethrow, or the entry is
  // still queued and the failure arises here. The caller sees the same exception both ways.
  EXPECT_THROW(TPicture::FromResource(L"NoSuchPicture"), ui::Exception);
  // The failed entry was removed before the throw, which leaves just the launcher's skin of the
  // two.
  EXPECT_EQ(preload.Pending(), 1u);
  EXPECT_TRUE(TPicture::FromResource(L"LauncherSkin"));
  EXPECT_EQ(preload.Pending(), 0u);
}

TEST(PicturePreload, OneServesAtATimeAndGoingEarlyLeavesDirectDecoding) {
  {
    // Built first, so this one becomes the active preload, and the skin asked for below comes off
    // its list.
    TPicturePreload first(TPicturePreload::StartupPictureNames());
    TPicturePreload second({L"LauncherSkin"});
    EXPECT_TRUE(TPicture::FromResource(L"LauncherSkin"));
    EXPECT_EQ(first.Pending(), TPicturePreload::StartupPictureNames().size() - 1);
    EXPECT_EQ(second.Pending(), 1u) << "the second one stays idle";
  }  // gone while its thread may still be decoding: it stops and is joined
  // The second went first and left the active pointer alone, as it was not its own; the first then
  // cleared it. This call therefore decodes directly.
  const auto picture = TPicture::FromResource(L"LauncherSkin");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 1200);
}

}  // namespace sljy::win
