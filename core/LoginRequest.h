// The login-address request as the service has always seen it, and the limits within which the
// program waits for its answer, the same on both builds.
#pragma once

#include <chrono>
#include <cstddef>

namespace sljy::core {

inline constexpr char kLoginUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr char kLoginAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
// Each step (name look-up, connection, sending, every read); the whole body within twice that.
inline constexpr std::chrono::seconds kLoginTimeout{15};
// A reply is a short JSON object: anything longer is no reply of the service.
inline constexpr std::size_t kLoginMaxBody = 1024 * 1024;

}  // namespace sljy::core
