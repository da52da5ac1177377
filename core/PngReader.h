// Our own PNG reader for the skin and button art: 8-bit, non-interlaced pictures of every colour type,
// decoded to straight RGBA over zlib alone.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace sljy::core {

struct PngPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool hasAlpha = false;           // an alpha channel or a tRNS chunk
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top-down, alpha not premultiplied
};

class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest picture accepted, so that a few bytes of header cannot ask for gigabytes.
inline constexpr std::uint32_t kPngMaxSide = 16384;
inline constexpr std::uint64_t kPngMaxPixels = std::uint64_t{1} << 25;

// Throws PngError, with an English message, for anything that is not a well-formed picture we support.
PngPicture DecodePng(std::span<const std::uint8_t> file);

}  // namespace sljy::core
