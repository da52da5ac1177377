// Clearing the embedded browser's cache (the WinINet URL cache it shares with the system) while
// keeping the player's cookies, so that stale game pages are fetched again but logins survive.
#pragma once

#include <windows.h>

// WinINet's own type, declared where <wininet.h> declares it (it cannot share a unit with <winhttp.h>).
struct _INTERNET_CACHE_ENTRY_INFOW;

namespace sljy::win::game {

// What one purge did: the walk's cost is in its queries and buffer growths.
struct UrlCachePurgeStats {
  int queries = 0;    // FindFirstUrlCacheEntryW and FindNextUrlCacheEntryW calls
  int growths = 0;    // times an entry did not fit and the buffer was made bigger
  int deletions = 0;  // DeleteUrlCacheEntryW calls, whether or not the entry could be deleted
};

// Deletes every cache entry that is not a cookie. Entries that cannot be deleted are passed over
// and nothing is reported; only an allocation failure (std::bad_alloc) reaches the caller.
void PurgeUrlCache();
void PurgeUrlCache(UrlCachePurgeStats* stats);

// The WinINet calls a purge makes, with WinINet's contracts (the last error tells why a call failed).
struct UrlCacheCalls {
  HANDLE(WINAPI* findFirst)(LPCWSTR pattern, _INTERNET_CACHE_ENTRY_INFOW* entry, LPDWORD size);
  BOOL(WINAPI* findNext)(HANDLE find, _INTERNET_CACHE_ENTRY_INFOW* entry, LPDWORD size);
  BOOL(WINAPI* findClose)(HANDLE find);
  BOOL(WINAPI* deleteEntry)(LPCWSTR url);
};
// The same purge over other calls than WinINet's, for caches this machine cannot make.
void PurgeUrlCache(const UrlCacheCalls& calls, UrlCachePurgeStats* stats);

}  // namespace sljy::win::game
