// Any input must either decode or raise PngError; every other outcome is a finding.
//
// Byte mutations alone almost never get past a PNG's CRCs and deflate stream, so the mutator below
// recomputes the CRCs (except now and then, to keep the check itself exercised) and sometimes
// mutates the inflated image data instead, deflating it again: that is where the filters, the
// palette lookup and the size checks are.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/PngReader.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kMaxInflated = 256 * 1024;  // larger pictures only get byte mutations: speed

std::uint32_t ReadBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void WriteBe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Calls visit(offset, length) for each whole chunk after the signature.
template <typename Visit>
void ForEachChunk(const std::uint8_t* data, std::size_t size, Visit visit) {
  std::size_t pos = kSignatureSize;
  while (pos <= size && size - pos >= 12) {
    const std::uint32_t length = ReadBe32(data + pos);
    if (length > size - pos - 12) break;
    visit(pos, length);
    pos += std::size_t{length} + 12;
  }
}

void FixCrcs(std::uint8_t* data, std::size_t size) {
  ForEachChunk(data, size, [data](std::size_t pos, std::uint32_t length) {
    WriteBe32(data + pos + 8 + length, static_cast<std::uint32_t>(crc32(0, data + pos + 4, length + 4)));
  });
}

bool Inflate(const std::vector<std::uint8_t>& compressed, std::vector<std::uint8_t>& raw) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  raw.resize(kMaxInflated);
  zs.next_in = const_cast<Bytef*>(compressed.data());
  zs.avail_in = static_cast<uInt>(compressed.size());
  zs.next_out = raw.data();
  zs.avail_out = static_cast<uInt>(raw.size());
  const int ret = inflate(&zs, Z_FINISH);
  raw.resize(zs.total_out);
  inflateEnd(&zs);
  return ret == Z_STREAM_END;
}

// Replaces the IDAT chunks by one holding the mutated, re-deflated image data; 0 when it cannot.
std::size_t MutateImageData(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
  std::vector<std::uint8_t> compressed;
  std::size_t first = 0, end = 0;
  ForEachChunk(data, size, [&](std::size_t pos, std::uint32_t length) {
    if (std::memcmp(data + pos + 4, "IDAT", 4) != 0) return;
    if (first == 0) first = pos;
    end = pos + 12 + length;
    compressed.insert(compressed.end(), data + pos + 8, data + pos + 8 + length);
  });
  std::vector<std::uint8_t> raw;
  if (first == 0 || !Inflate(compressed, raw) || raw.empty()) return 0;
  const std::size_t rawSize = raw.size();
  raw.resize(rawSize * 2);
  raw.resize(LLVMFuzzerMutate(raw.data(), rawSize, raw.size()));

  uLongf deflatedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> chunk(12 + deflatedSize);
  if (compress2(chunk.data() + 8, &deflatedSize, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK)
    return 0;
  chunk.resize(12 + deflatedSize);
  WriteBe32(chunk.data(), static_cast<std::uint32_t>(deflatedSize));
  std::memcpy(chunk.data() + 4, "IDAT", 4);

  const std::size_t newSize = first + chunk.size() + (size - end);
  if (newSize > maxSize) return 0;
  std::memmove(data + first + chunk.size(), data + end, size - end);
  std::memcpy(data + first, chunk.data(), chunk.size());
  return newSize;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  std::size_t newSize = seed % 4 == 0 ? MutateImageData(data, size, maxSize) : 0;
  if (newSize == 0) newSize = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 16 != 0) FixCrcs(data, newSize);
  return newSize;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const sljy::core::PngPicture picture = sljy::core::DecodePng({data, size});
    if (picture.rgba.size() != std::size_t{picture.width} * picture.height * 4) __builtin_trap();
  } catch (const sljy::core::PngError&) {
  }
  return 0;
}
