/*
 * Builds PNG files for the reader's tests, from complete pictures down to single chunks. Encode
 * filters the samples, compresses them with zlib and wraps them in chunks, using the same helpers
 * the tests call directly to put broken files together. Apart from the colour type and the sample
 * count, the helpers check little, so a wrong header or chunk order is written as given.
 */
#include "PngTestEncoder.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace sljy::core::png_test {
namespace {

void PutBe32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Predicts a byte from its left (a), upper (b) and upper left (c) neighbours. The sum for the
// average is formed as int, so 200 and 100 give 150 without wrapping.
std::uint8_t Predictor(std::uint8_t filter, int a, int b, int c) {
  switch (filter) {
    case 1:
      return static_cast<std::uint8_t>(a);
    case 2:
      return static_cast<std::uint8_t>(b);
    case 3:
      return static_cast<std::uint8_t>((a + b) / 2);
    case 4: {
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      // Ties go to a, then b, then c, and the order matters because the reader must choose alike.
      // For a = 10, b = 20, c = 15, p is 15, the distances are 5, 5 and 0, and c is taken.
      return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
    }
    default:
      return 0;
  }
}

}  // namespace

unsigned Channels(std::uint8_t colourType) {
  switch (colourType) {
    case 0:
      return 1;
    case 2:
      return 3;
    case 3:
      return 1;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      throw std::invalid_argument("colour type");
  }
}

Bytes Chunk(std::string_view type, std::span<const std::uint8_t> data) {
  Bytes out;
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers type and data but not the four length bytes, which is why both the start and
  // the size are moved by 4.
  PutBe32(out, static_cast<std::uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4))));
  return out;
}

Bytes HeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t colourType, std::uint8_t depth,
                 std::uint8_t compression, std::uint8_t filterMethod, std::uint8_t interlace) {
  Bytes out;
  PutBe32(out, width);
  PutBe32(out, height);
  // The file has the depth before the colour type, the reverse of the parameters.
  out.insert(out.end(), {depth, colourType, compression, filterMethod, interlace});
  return out;
}

// Starts each line with its filter byte and goes through the filters in turn, beginning again when
// they run out. The list must not be empty, as its size is a divisor.
Bytes FilterLines(const Image& image, std::span<const std::uint8_t> filters) {
  const std::size_t bpp = Channels(image.colourType), stride = image.width * bpp;
  if (image.samples.size() != stride * image.height) throw std::invalid_argument("sample count");
  Bytes out;
  for (std::size_t y = 0; y < image.height; ++y) {
    const std::uint8_t filter = filters[y % filters.size()];
    out.push_back(filter);
    const std::uint8_t* line = image.samples.data() + y * stride;
    const std::uint8_t* above = y > 0 ? line - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // The left neighbour is the same channel of the previous pixel, bpp bytes back. Neighbours
      // outside the picture count as 0, and all are taken from the unfiltered samples.
      const int a = i >= bpp ? line[i - bpp] : 0;
      const int b = above ? above[i] : 0;
      const int c = above && i >= bpp ? above[i - bpp] : 0;
      // The difference wraps at 256: 3 - 5 is stored as 254, and adding 5 again gives 259, which
      // is 3 in a byte.
      out.push_back(static_cast<std::uint8_t>(line[i] - Predictor(filter, a, b, c)));
    }
  }
  return out;
}

Bytes Compress(std::span<const std::uint8_t> data) {
  // The buffer starts at zlib's worst case; compress2 then sets size to the length used, and the
  // rest is cut off.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK) {
    throw std::runtime_error("compress2");
  }
  out.resize(size);
  return out;
}

Bytes Assemble(std::initializer_list<Bytes> chunks) {
  Bytes out = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

Bytes Encode(const Image& image, std::span<const std::uint8_t> filters, unsigned idatChunks) {
  Bytes out = Assemble({Chunk("IHDR", HeaderData(image.width, image.height, image.colourType))});
  const auto append = [&out](const Bytes& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };
  if (!image.palette.empty()) append(Chunk("PLTE", image.palette));
  if (!image.trns.empty()) append(Chunk("tRNS", image.trns));
  const Bytes data = Compress(FilterLines(image, filters));
  for (unsigned i = 0; i < idatChunks; ++i) {
    // Each piece ends where the next begins, so nothing is lost or repeated: 10 bytes in 3 chunks
    // split at 3 and 6. With more chunks than bytes, some are empty.
    const std::size_t begin = data.size() * i / idatChunks, end = data.size() * (i + 1) / idatChunks;
    append(Chunk("IDAT", std::span(data).subspan(begin, end - begin)));
  }
  append(Chunk("IEND", {}));
  return out;
}

}  // namespace sljy::core::png_test
