// The login-address service's reply: a JSON object with "code" and "url".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sljy::core {

struct LoginReply {
  std::optional<long long> code;
  std::optional<std::string> url;  // bytes in the system ANSI code page, as in the reply
};

// Reads the first JSON value of the text (narrow bytes in the ANSI code page, already cut at the first
// zero byte); whatever follows that value is ignored.
// - Only bytes 1 to 32 may come before it: a UTF-8 byte-order mark makes the text unreadable.
// - Invalid JSON, or a root that is not an object, reads nothing.
// - Only members of the root object count; names match without regard to ASCII letter case, and the
//   first member of a name decides, whatever its type.
// - "code" counts when it is a number: truncated toward zero; absent when that does not fit a long long.
//   A number beyond the range of double is invalid JSON.
// - "url" counts when it is a string: its raw bytes, escapes decoded (\u escapes give UTF-8).
// - Bytes 1 to 32 separate tokens like JSON's white space; inside strings, control characters must
//   be escaped.
LoginReply ReadLoginReply(std::string_view narrowText);

}  // namespace sljy::core
