#include "UrlCache.h"

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <new>

#include "platform/Handles.h"

namespace {

inline void CloseUrlCacheFind(HANDLE h) noexcept { ::FindCloseUrlCache(h); }
using UniqueUrlCacheFind = platform::UniqueHandle<HANDLE, CloseUrlCacheFind>;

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

void DeleteUnlessCookie(const INTERNET_CACHE_ENTRY_INFOW& entry, UrlCachePurgeStats& stats) {
  if (entry.CacheEntryType & COOKIE_CACHE_ENTRY) return;
  ::DeleteUrlCacheEntryW(entry.lpszSourceUrlName);
  ++stats.deletions;
}

}  // namespace

void PurgeUrlCache() { PurgeUrlCache(nullptr); }

void PurgeUrlCache(UrlCachePurgeStats* stats) {
  UrlCachePurgeStats local;
  UrlCachePurgeStats& counts = stats ? *stats : local;
  counts = {};

  // Asking without a buffer gives the size of the first entry, or tells that there is none.
  DWORD size = 0;
  ++counts.queries;
  UniqueUrlCacheFind find(::FindFirstUrlCacheEntryW(nullptr, nullptr, &size));
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;

  // WinINet writes back the size of each entry it returns; the buffer's own size is kept apart so
  // that a smaller entry does not make the next one look as if it did not fit.
  DWORD capacity = size;
  EntryBuffer buffer = NewEntryBuffer(capacity);
  ++counts.queries;
  find.reset(::FindFirstUrlCacheEntryW(nullptr, buffer.get(), &size));
  if (!find) return;
  DeleteUnlessCookie(*buffer, counts);

  for (;;) {
    size = capacity;
    ++counts.queries;
    if (::FindNextUrlCacheEntryW(find.get(), buffer.get(), &size)) {
      DeleteUnlessCookie(*buffer, counts);
    } else if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      // The enumeration stays on this entry; the next call returns it again into the bigger buffer.
      buffer.reset();
      buffer = NewEntryBuffer(size);
      capacity = size;
      ++counts.growths;
    } else {
      break;  // ERROR_NO_MORE_ITEMS at the end, or the cache cannot be read further
    }
  }
}
