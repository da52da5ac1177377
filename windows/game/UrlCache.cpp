#include "UrlCache.h"

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <new>

namespace sljy::win::game {

namespace {

// A cache that says an entry does not fit, yet asks for no more room than it had, would be asked
// again for ever; one that keeps asking for more is given up on after a few tries.
constexpr int kGrowthsPerEntry = 4;

// WinINet writes the entry's strings after the structure, so the buffer is raw bytes of the size it
// asks for, aligned for the structure at its start.
constexpr std::align_val_t kEntryAlignment{alignof(INTERNET_CACHE_ENTRY_INFOW)};
struct FreeEntryBuffer {
  void operator()(INTERNET_CACHE_ENTRY_INFOW* p) const noexcept { ::operator delete(p, kEntryAlignment); }
};
using EntryBuffer = std::unique_ptr<INTERNET_CACHE_ENTRY_INFOW, FreeEntryBuffer>;

EntryBuffer NewEntryBuffer(DWORD bytes) {
  return EntryBuffer(static_cast<INTERNET_CACHE_ENTRY_INFOW*>(::operator new(bytes, kEntryAlignment)));
}

void DeleteUnlessCookie(const UrlCacheCalls& calls, const INTERNET_CACHE_ENTRY_INFOW& entry,
                        UrlCachePurgeStats& stats) {
  if (entry.CacheEntryType & COOKIE_CACHE_ENTRY) return;
  calls.deleteEntry(entry.lpszSourceUrlName);
  ++stats.deletions;
}

// Closes the enumeration through the calls that opened it.
class CacheFind {
 public:
  CacheFind(const UrlCacheCalls& calls, HANDLE find) noexcept : calls_(calls), find_(find) {}
  CacheFind(const CacheFind&) = delete;
  CacheFind& operator=(const CacheFind&) = delete;
  ~CacheFind() { reset(nullptr); }
  HANDLE get() const noexcept { return find_; }
  void reset(HANDLE find) noexcept {
    if (find_) calls_.findClose(find_);
    find_ = find;
  }

 private:
  const UrlCacheCalls& calls_;
  HANDLE find_;
};

const UrlCacheCalls kWinInet{::FindFirstUrlCacheEntryW, ::FindNextUrlCacheEntryW, ::FindCloseUrlCache,
                             ::DeleteUrlCacheEntryW};

}  // namespace

void PurgeUrlCache() { PurgeUrlCache(nullptr); }

void PurgeUrlCache(UrlCachePurgeStats* stats) { PurgeUrlCache(kWinInet, stats); }

void PurgeUrlCache(const UrlCacheCalls& calls, UrlCachePurgeStats* stats) {
  UrlCachePurgeStats local;
  UrlCachePurgeStats& counts = stats ? *stats : local;
  counts = {};

  // Asking without a buffer gives the size of the first entry, or tells that there is none.
  DWORD size = 0;
  ++counts.queries;
  CacheFind find(calls, calls.findFirst(nullptr, nullptr, &size));
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;

  // WinINet writes back the size of each entry it returns; the buffer's own size is kept apart so
  // that a smaller entry does not make the next one look as if it did not fit.
  DWORD capacity = size;
  EntryBuffer buffer = NewEntryBuffer(capacity);
  ++counts.queries;
  find.reset(calls.findFirst(nullptr, buffer.get(), &size));
  if (!find.get()) return;
  DeleteUnlessCookie(calls, *buffer, counts);

  int growthsForThisEntry = 0;
  for (;;) {
    size = capacity;
    ++counts.queries;
    if (calls.findNext(find.get(), buffer.get(), &size)) {
      DeleteUnlessCookie(calls, *buffer, counts);
      growthsForThisEntry = 0;
    } else if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      // The walk cannot step over an entry it cannot read: it ends there.
      if (size <= capacity || growthsForThisEntry == kGrowthsPerEntry) break;
      // The enumeration stays on this entry; the next call returns it again into the bigger buffer.
      buffer.reset();
      buffer = NewEntryBuffer(size);
      capacity = size;
      ++counts.growths;
      ++growthsForThisEntry;
    } else {
      break;  // ERROR_NO_MORE_ITEMS at the end, or the cache cannot be read further
    }
  }
}

}  // namespace sljy::win::game
