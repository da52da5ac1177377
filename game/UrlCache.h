// Clearing the embedded browser's cache (the WinINet URL cache it shares with the system) while
// keeping the player's cookies, so that stale game pages are fetched again but logins survive.
#pragma once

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
