// Times game::PurgeUrlCache against a bare walk of the same WinINet cache, and against a walk that deletes
// each entry through one big buffer (the least any purge can cost), all in one run.
// Usage: purge_bench [entries [rounds]]   (default 10000 and 3; one entry in ten is a cookie, which
// the purge keeps)
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "windows/game/UrlCache.h"
#include "windows/platform/Handles.h"

namespace sljy::win {

namespace {

inline void CloseUrlCacheFind(HANDLE h) noexcept { ::FindCloseUrlCache(h); }
using UniqueUrlCacheFind = platform::UniqueHandle<HANDLE, CloseUrlCacheFind>;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool AddEntry(const std::wstring& url, DWORD type) {
  wchar_t file[MAX_PATH] = {};
  if (!::CreateUrlCacheEntryW(url.c_str(), 0, L"htm", file, 0)) return false;
  platform::UniqueFileHandle out(
      ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!out || !::WriteFile(out.get(), "<html></html>", 13, &written, nullptr)) return false;
  out.reset();
  const FILETIME unset{};
  return ::CommitUrlCacheEntryW(url.c_str(), file, unset, unset, type, nullptr, 0, nullptr, nullptr);
}

// Page addresses of 40 to about 160 characters, as a game's resources have.
std::wstring PageUrl(int i) {
  return L"http://orvelia.example/res/" + std::to_wstring(i) + L"/" + std::wstring(i % 120, L'p') + L".png";
}

// Adds the pages (cookies only when asked, as they survive a purge) and returns how many failed.
int Fill(int entries, bool withCookies) {
  int failed = 0;
  for (int i = 0; i < entries; ++i) {
    const bool cookie = i % 10 == 0;
    if (cookie && !withCookies) continue;
    const bool ok =
        cookie ? AddEntry(L"Cookie:player@site" + std::to_wstring(i) + L".example/", COOKIE_CACHE_ENTRY)
               : AddEntry(PageUrl(i), NORMAL_CACHE_ENTRY);
    if (!ok) ++failed;
  }
  return failed;
}

// Walks the cache with one buffer big enough for every entry here; returns the entries seen.
template <typename Visit>
int WalkWithBigBuffer(Visit visit) {
  std::vector<std::uint64_t> storage(64 * 1024 / sizeof(std::uint64_t));
  const DWORD capacity = static_cast<DWORD>(storage.size() * sizeof(std::uint64_t));
  auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(storage.data());
  DWORD size = capacity;
  UniqueUrlCacheFind find(::FindFirstUrlCacheEntryW(nullptr, info, &size));
  if (!find) return 0;
  int seen = 0;
  do {
    ++seen;
    visit(*info);
    size = capacity;
  } while (::FindNextUrlCacheEntryW(find.get(), info, &size));
  return seen;
}

void ClearAll() {
  std::vector<std::wstring> urls;
  WalkWithBigBuffer([&](const INTERNET_CACHE_ENTRY_INFOW& e) { urls.push_back(e.lpszSourceUrlName); });
  for (const auto& url : urls) ::DeleteUrlCacheEntryW(url.c_str());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

}  // namespace sljy::win

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::win;
  const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (entries <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: purge_bench [entries [rounds]]\n");
    return 2;
  }
  ClearAll();
  int failed = Fill(entries, true);
  const int cached = WalkWithBigBuffer([](const INTERNET_CACHE_ENTRY_INFOW&) {});
  std::printf("%d entries in cache, %d of them cookies; %d rounds\n", cached, (entries + 9) / 10, rounds);
  std::printf("round      purge ms   bare walk ms  walk+delete ms   purge/walk  purge/walk+delete\n");

  // Each round purges a full cache, refills it, then walks it bare and walks it deleting, so that
  // every figure of a round is taken on the same cache under the same load.
  std::vector<double> purges, walks, floors;
  game::UrlCachePurgeStats stats;
  for (int round = 1; round <= rounds; ++round) {
    if (round > 1) failed += Fill(entries, false);
    auto start = Clock::now();
    game::PurgeUrlCache(&stats);
    purges.push_back(MillisecondsSince(start));

    failed += Fill(entries, false);
    start = Clock::now();
    WalkWithBigBuffer([](const INTERNET_CACHE_ENTRY_INFOW&) {});
    walks.push_back(MillisecondsSince(start));

    start = Clock::now();
    WalkWithBigBuffer([](const INTERNET_CACHE_ENTRY_INFOW& e) {
      if (!(e.CacheEntryType & COOKIE_CACHE_ENTRY)) ::DeleteUrlCacheEntryW(e.lpszSourceUrlName);
    });
    floors.push_back(MillisecondsSince(start));

    std::printf("%5d %12.1f %14.1f %15.1f %11.2fx %17.2fx\n", round, purges.back(), walks.back(),
                floors.back(), purges.back() / walks.back(), purges.back() / floors.back());
  }
  ClearAll();

  const double purge = Median(purges), walk = Median(walks), floor = Median(floors);
  std::printf("median %11.1f %14.1f %15.1f %11.2fx %17.2fx\n", purge, walk, floor, purge / walk,
              purge / floor);
  std::printf("last purge: %d queries, %d growths, %d deletions; %d fill failures\n", stats.queries,
              stats.growths, stats.deletions, failed);
  std::printf("per entry: walk %.3f ms, delete %.3f ms (walk+delete minus walk over %d deletions)\n",
              walk / cached, (floor - walk) / (cached - (entries + 9) / 10), cached - (entries + 9) / 10);
  return failed == 0 ? 0 : 1;
}
