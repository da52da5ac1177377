#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "windows/game/UrlCache.h"
#include "windows/platform/Handles.h"
#include "support/Windows.h"

// The purge's buffer comes from the aligned operator new; these replacements let a test make it
// fail and see that nothing is left allocated afterwards.
namespace {
std::size_t failAlignedAbove = 0;  // 0: never fail
int liveAligned = 0;
}  // namespace

void* operator new(std::size_t size, std::align_val_t alignment) {
  if (failAlignedAbove != 0 && size > failAlignedAbove) throw std::bad_alloc();
  void* p = ::_aligned_malloc(size, static_cast<std::size_t>(alignment));
  if (!p) throw std::bad_alloc();
  ++liveAligned;
  return p;
}
void operator delete(void* p, std::align_val_t) noexcept {
  if (!p) return;
  --liveAligned;
  ::_aligned_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept {
  operator delete(p, alignment);
}

namespace sljy::win {
namespace {

inline void CloseUrlCacheFind(HANDLE h) noexcept { ::FindCloseUrlCache(h); }
using UniqueUrlCacheFind = platform::UniqueHandle<HANDLE, CloseUrlCacheFind>;

struct CachedEntry {
  std::wstring url;
  DWORD type = 0;
  DWORD size = 0;  // bytes WinINet needs to return the entry
  bool cookie() const { return (type & COOKIE_CACHE_ENTRY) != 0; }
};

// The cache in WinINet's order, read with a buffer big enough for every entry the tests make.
std::vector<CachedEntry> Walk() {
  std::vector<CachedEntry> entries;
  std::vector<std::uint64_t> storage(64 * 1024 / sizeof(std::uint64_t));
  const DWORD capacity = static_cast<DWORD>(storage.size() * sizeof(std::uint64_t));
  auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(storage.data());
  DWORD size = capacity;
  UniqueUrlCacheFind find(::FindFirstUrlCacheEntryW(nullptr, info, &size));
  if (find) {
    do {
      entries.push_back({info->lpszSourceUrlName, info->CacheEntryType, size});
      size = capacity;
    } while (::FindNextUrlCacheEntryW(find.get(), info, &size));
  }
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  return entries;
}

std::vector<std::wstring> Urls(const std::vector<CachedEntry>& entries, bool cookiesOnly = false) {
  std::vector<std::wstring> urls;
  for (const auto& e : entries)
    if (!cookiesOnly || e.cookie()) urls.push_back(e.url);
  return urls;
}

// Removes everything, cookies included, so that each test starts from an empty cache. The cache
// outlives the process: an entry left locked by a run that crashed is unlocked here.
void ClearCache() {
  for (const auto& e : Walk()) {
    const wchar_t* url = e.url.c_str();
    while (!::DeleteUrlCacheEntryW(url) && ::GetLastError() == ERROR_SHARING_VIOLATION &&
           ::UnlockUrlCacheEntryFileW(url, 0)) {
    }
  }
}

// What the browser does when it keeps a page: a file in the cache folder, then the entry.
testing::AssertionResult AddEntry(const std::wstring& url, DWORD type) {
  wchar_t file[MAX_PATH] = {};
  if (!::CreateUrlCacheEntryW(url.c_str(), 0, L"htm", file, 0))
    return testing::AssertionFailure() << "CreateUrlCacheEntryW failed: " << ::GetLastError();
  if (!test_support::WriteFileText(file, "<html>cached</html>"))
    return testing::AssertionFailure() << "cannot write the cache file";
  const FILETIME unset{};
  if (!::CommitUrlCacheEntryW(url.c_str(), file, unset, unset, type, nullptr, 0, nullptr, nullptr))
    return testing::AssertionFailure() << "CommitUrlCacheEntryW failed: " << ::GetLastError();
  return testing::AssertionSuccess();
}

std::wstring Page(int i) { return L"http://orvelia.example/game/page" + std::to_wstring(i) + L".html"; }
std::wstring Session(int i) { return L"http://orvelia.example/session" + std::to_wstring(i); }
const std::wstring kLoginCookie = L"Cookie:player@orvelia.example/";

// Growths a walk must make over these entries: the first buffer holds the first entry, and it is
// replaced only by an entry bigger than every one before it.
int GrowthsFor(const std::vector<CachedEntry>& entries) {
  int growths = 0;
  DWORD capacity = entries.front().size;
  for (const auto& e : entries) {
    if (e.size > capacity) {
      capacity = e.size;
      ++growths;
    }
  }
  return growths;
}

class UrlCache : public testing::Test {
 protected:
  void SetUp() override {
    ClearCache();
    ASSERT_TRUE(Walk().empty()) << "the cache could not be emptied";
  }
  void TearDown() override {
    failAlignedAbove = 0;
    ClearCache();
  }
};

TEST_F(UrlCache, OnlyCookiesRemainWhereverTheyFallInTheWalk) {
  ASSERT_TRUE(AddEntry(kLoginCookie, COOKIE_CACHE_ENTRY));
  ASSERT_TRUE(AddEntry(L"Visited:player@http://orvelia.example/", URLHISTORY_CACHE_ENTRY));
  ASSERT_TRUE(AddEntry(L"http://orvelia.example/game/client.swf", NORMAL_CACHE_ENTRY | STICKY_CACHE_ENTRY));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(AddEntry(Page(i), NORMAL_CACHE_ENTRY));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(AddEntry(Session(i), COOKIE_CACHE_ENTRY));

  // WinINet's order follows its containers and hashes, not ours: drop the other entries that fall
  // before the first cookie or after the last, so that the walk starts and ends on a cookie.
  auto walk = Walk();
  const auto firstCookie = std::find_if(walk.begin(), walk.end(), [](auto& e) { return e.cookie(); });
  const auto lastCookie = std::find_if(walk.rbegin(), walk.rend(), [](auto& e) { return e.cookie(); }).base();
  for (auto it = walk.begin(); it != firstCookie; ++it) ::DeleteUrlCacheEntryW(it->url.c_str());
  for (auto it = lastCookie; it != walk.end(); ++it) ::DeleteUrlCacheEntryW(it->url.c_str());

  const auto before = Walk();
  ASSERT_GE(before.size(), 5u);
  ASSERT_TRUE(before.front().cookie());
  ASSERT_TRUE(before.back().cookie());
  const auto middle = std::find_if(before.begin() + 1, before.end() - 1, [](auto& e) { return e.cookie(); });
  ASSERT_NE(middle, before.end() - 1) << "no cookie between the first and the last entry";
  ASSERT_TRUE(std::any_of(before.begin(), middle, [](auto& e) { return !e.cookie(); }));
  ASSERT_TRUE(std::any_of(middle, before.end(), [](auto& e) { return !e.cookie(); }));
  // Cookies stored by the browser carry more flags than the cookie bit alone.
  ASSERT_TRUE(std::any_of(before.begin(), before.end(),
                          [](auto& e) { return e.cookie() && e.type != COOKIE_CACHE_ENTRY; }));

  game::UrlCachePurgeStats stats;
  game::PurgeUrlCache(&stats);

  const auto cookies = Urls(before, true);
  EXPECT_EQ(Urls(Walk()), cookies);
  EXPECT_EQ(stats.deletions, static_cast<int>(before.size() - cookies.size()));
}

TEST_F(UrlCache, AnEntryTooBigForTheBufferIsDeletedOnceTheBufferGrows) {
  // Addresses of many lengths, so that a buffer sized by the last entry rather than kept would
  // be replaced again and again.
  ASSERT_TRUE(AddEntry(kLoginCookie, COOKIE_CACHE_ENTRY));
  const std::wstring longUrl = L"http://orvelia.example/game/?state=" + std::wstring(6000, L's');
  ASSERT_TRUE(AddEntry(longUrl, NORMAL_CACHE_ENTRY));
  for (int i = 0; i < 12; ++i)
    ASSERT_TRUE(AddEntry(Page(i) + L"?v=" + std::wstring(i * 37 % 200, L'v'), NORMAL_CACHE_ENTRY));

  const auto before = Walk();
  ASSERT_NE(before.front().url, longUrl) << "the long entry must not size the first buffer";
  const int growths = GrowthsFor(before);
  ASSERT_GE(growths, 1);

  game::UrlCachePurgeStats stats;
  game::PurgeUrlCache(&stats);

  EXPECT_EQ(Urls(Walk()), std::vector<std::wstring>{kLoginCookie});
  EXPECT_EQ(stats.growths, growths);
  EXPECT_EQ(stats.deletions, static_cast<int>(before.size()) - 1);
  // Each growth asks for the same entry once more.
  EXPECT_EQ(stats.queries, 1 + static_cast<int>(before.size()) + 1 + growths);
}

TEST_F(UrlCache, AnEmptyCacheTakesOneQuery) {
  game::UrlCachePurgeStats stats;
  stats.deletions = 99;  // the stats describe this run only
  game::PurgeUrlCache(&stats);
  EXPECT_EQ(stats.queries, 1);
  EXPECT_EQ(stats.growths, 0);
  EXPECT_EQ(stats.deletions, 0);
  EXPECT_TRUE(Walk().empty());
}

TEST_F(UrlCache, ASingleEntryIsJudgedLikeAnyOther) {
  struct Case {
    const wchar_t* url;
    DWORD type;
    bool kept;
  };
  for (const Case c : {Case{L"http://orvelia.example/only.html", NORMAL_CACHE_ENTRY, false},
                       Case{L"Cookie:player@orvelia.example/", COOKIE_CACHE_ENTRY, true},
                       Case{L"http://orvelia.example/jar", COOKIE_CACHE_ENTRY, true}}) {
    SCOPED_TRACE(c.url);
    ClearCache();
    ASSERT_TRUE(AddEntry(c.url, c.type));
    game::UrlCachePurgeStats stats;
    game::PurgeUrlCache(&stats);
    EXPECT_EQ(Walk().size(), c.kept ? 1u : 0u);
    EXPECT_EQ(stats.deletions, c.kept ? 0 : 1);
    EXPECT_EQ(stats.queries, 3);  // size, first entry, end
  }
}

TEST_F(UrlCache, ASecondPurgeOnlyWalksTheCookies) {
  ASSERT_TRUE(AddEntry(kLoginCookie, COOKIE_CACHE_ENTRY));
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(AddEntry(Page(i), NORMAL_CACHE_ENTRY));
    ASSERT_TRUE(AddEntry(Session(i), COOKIE_CACHE_ENTRY));
  }
  game::PurgeUrlCache();
  const auto cookies = Urls(Walk());
  ASSERT_EQ(cookies.size(), 6u);

  game::UrlCachePurgeStats stats;
  game::PurgeUrlCache(&stats);
  EXPECT_EQ(stats.deletions, 0);
  EXPECT_EQ(stats.queries, 1 + 6 + 1 + stats.growths);
  EXPECT_EQ(Urls(Walk()), cookies);
}

TEST_F(UrlCache, AnEntryInUseIsPassedOverAndTheRestAreDeleted) {
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(AddEntry(Page(i), NORMAL_CACHE_ENTRY));
  // An entry whose file is handed out stays until it is unlocked; pick one the walk meets early.
  const std::wstring locked = Walk().at(1).url;
  std::vector<std::uint64_t> storage(1024);
  DWORD size = static_cast<DWORD>(storage.size() * sizeof(std::uint64_t));
  ASSERT_TRUE(::RetrieveUrlCacheEntryFileW(
      locked.c_str(), reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(storage.data()), &size, 0));

  game::UrlCachePurgeStats stats;
  game::PurgeUrlCache(&stats);

  EXPECT_EQ(Urls(Walk()), std::vector<std::wstring>{locked});
  EXPECT_EQ(stats.deletions, 6);
}

TEST_F(UrlCache, AFailedAllocationReachesTheCallerWithNothingHeld) {
  ASSERT_TRUE(AddEntry(kLoginCookie, COOKIE_CACHE_ENTRY));
  const std::wstring longUrl = L"http://orvelia.example/game/?state=" + std::wstring(6000, L's');
  ASSERT_TRUE(AddEntry(longUrl, NORMAL_CACHE_ENTRY));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(AddEntry(Page(i), NORMAL_CACHE_ENTRY));
  ASSERT_NE(Walk().front().url, longUrl);

  // The first buffer fits; the one the long entry needs cannot be had.
  failAlignedAbove = 4096;
  const int liveBefore = liveAligned;
  EXPECT_THROW(game::PurgeUrlCache(), std::bad_alloc);
  failAlignedAbove = 0;
  EXPECT_EQ(liveAligned, liveBefore);
  const auto stopped = Urls(Walk());
  EXPECT_NE(std::find(stopped.begin(), stopped.end(), longUrl), stopped.end()) << "the walk went on";

  game::PurgeUrlCache();
  EXPECT_EQ(Urls(Walk()), std::vector<std::wstring>{kLoginCookie});
}

}  // namespace

// WinINet here never lies about an entry's size; these stand-ins follow its contract except where a
// test makes them break it, as a damaged cache index could on Windows.
namespace standin {

enum class Lie { None, NoBiggerThanTheBuffer, EverBigger };

struct Entry {
  std::wstring url;
  DWORD type = NORMAL_CACHE_ENTRY;
};

std::vector<Entry> entries;
size_t next = 0;
size_t lyingEntry = 0;
Lie lie = Lie::None;
int calls = 0;
int closes = 0;
std::vector<std::wstring> deleted;
constexpr int kCallLimit = 1000;  // a walk that would never end is cut off here, and the test fails
const HANDLE kFind = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x5EED));

DWORD Needed(const Entry& e) {
  return static_cast<DWORD>(sizeof(INTERNET_CACHE_ENTRY_INFOW) + (e.url.size() + 1) * sizeof(wchar_t));
}

bool Fail(DWORD error) {
  ::SetLastError(error);
  return false;
}

bool Fill(size_t i, INTERNET_CACHE_ENTRY_INFOW* info, LPDWORD size) {
  if (++calls > kCallLimit || i >= entries.size()) return Fail(ERROR_NO_MORE_ITEMS);
  if (i == lyingEntry && lie == Lie::NoBiggerThanTheBuffer) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (i == lyingEntry && lie == Lie::EverBigger) {
    *size += 64;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  const DWORD needed = Needed(entries[i]);
  if (!info || *size < needed) {
    *size = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memset(info, 0, needed);
  info->dwStructSize = sizeof *info;
  info->CacheEntryType = entries[i].type;
  auto* url = reinterpret_cast<wchar_t*>(info + 1);
  std::copy(entries[i].url.begin(), entries[i].url.end(), url);
  info->lpszSourceUrlName = url;
  *size = needed;
  return true;
}

HANDLE WINAPI FindFirst(LPCWSTR, INTERNET_CACHE_ENTRY_INFOW* info, LPDWORD size) {
  next = 0;
  if (!Fill(0, info, size)) return nullptr;
  next = 1;
  return kFind;
}

BOOL WINAPI FindNext(HANDLE find, INTERNET_CACHE_ENTRY_INFOW* info, LPDWORD size) {
  if (find != kFind) return Fail(ERROR_INVALID_HANDLE);
  if (!Fill(next, info, size)) return FALSE;
  ++next;
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE find) {
  if (find == kFind) ++closes;
  return TRUE;
}

BOOL WINAPI Delete(LPCWSTR url) {
  deleted.push_back(url);
  return TRUE;
}

const game::UrlCacheCalls kCalls{FindFirst, FindNext, FindClose, Delete};

}  // namespace standin

TEST(UrlCacheStandIn, AnEntryThatNeverFitsEndsTheWalkThere) {
  for (const standin::Lie lie : {standin::Lie::NoBiggerThanTheBuffer, standin::Lie::EverBigger}) {
    SCOPED_TRACE(static_cast<int>(lie));
    // The first entry is the longest of those read: only the damaged one asks for more room.
    standin::entries = {{L"http://orvelia.example/the-first-and-longest"},
                        {L"Cookie:player@orvelia.example/", COOKIE_CACHE_ENTRY},
                        {L"http://orvelia.example/damaged"},
                        {L"http://orvelia.example/after"}};
    standin::lyingEntry = 2;
    standin::lie = lie;
    standin::calls = standin::closes = 0;
    standin::deleted.clear();

    game::UrlCachePurgeStats stats;
    game::PurgeUrlCache(standin::kCalls, &stats);

    EXPECT_LT(standin::calls, 20) << "the walk would have gone on for ever";
    EXPECT_EQ(stats.queries, standin::calls);
    EXPECT_LE(stats.growths, 4);
    EXPECT_EQ(standin::deleted, std::vector<std::wstring>{L"http://orvelia.example/the-first-and-longest"});
    EXPECT_EQ(standin::closes, 1);
  }
}

}  // namespace sljy::win
