// A small PNG writer for the reader's tests: every picture and every broken file they need is made
// in the test itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace sljy::core::png_test {

using Bytes = std::vector<std::uint8_t>;

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t colourType = 6;
  Bytes samples;  // 8-bit samples, lines top-down without filter bytes (palette indexes for type 3)
  Bytes palette;  // PLTE contents, written when not empty
  Bytes trns;     // tRNS contents, written when not empty
};

unsigned Channels(std::uint8_t colourType);

// One chunk: length, type, data and a correct CRC.
Bytes Chunk(std::string_view type, std::span<const std::uint8_t> data);

Bytes HeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t colourType, std::uint8_t depth = 8,
                 std::uint8_t compression = 0, std::uint8_t filterMethod = 0, std::uint8_t interlace = 0);

// The image's lines, each led by its filter byte; line y uses filters[y % filters.size()].
Bytes FilterLines(const Image& image, std::span<const std::uint8_t> filters);

Bytes Compress(std::span<const std::uint8_t> data);

// The signature followed by the chunks.
Bytes Assemble(std::initializer_list<Bytes> chunks);

// A complete file: IHDR, PLTE, tRNS, the compressed lines split over idatChunks IDAT chunks, IEND.
Bytes Encode(const Image& image, std::span<const std::uint8_t> filters, unsigned idatChunks = 1);

}  // namespace sljy::core::png_test
