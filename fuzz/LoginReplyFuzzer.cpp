// Any input must read without a sanitizer finding, and a reply that reads must read the same with
// control bytes before it or any text after it: what comes after the root object is never parsed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/LoginReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const sljy::core::LoginReply reply = sljy::core::ReadLoginReply(text);
  if (!reply.code && !reply.url) return 0;

  const auto same = [&reply](const sljy::core::LoginReply& other) {
    return other.code == reply.code && other.url == reply.url;
  };
  if (!same(sljy::core::ReadLoginReply("\x01\t " + std::string(text)))) __builtin_trap();
  if (!same(sljy::core::ReadLoginReply(std::string(text) + "\"\\u07\xFF]"))) __builtin_trap();
  return 0;
}
