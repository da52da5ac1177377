/*
 * Turns PNG bytes into straight RGBA and refuses bad input with PngError. DecodePng first has
 * ReadChunks walk the file and note where the useful chunks lie; then, for each scanline,
 * ImageData inflates the bytes, Unfilter restores them and, unless they are RGBA already, Expander
 * widens them to four bytes a pixel. The compressed data is never copied, so the caller's buffer
 * must stay alive and unchanged during the call. A filter may refer to the restored line above, so
 * lines have to be done in order from the top.
 */
#include "core/PngReader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sljy::core {
namespace {

constexpr std::uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
constexpr std::uint32_t kMaxChunkLength = 0x7fffffff;

// Deflate spends at least two bits on every 258 bytes it produces, so a stream never inflates by more
// than 1032:1; data too small to fill the picture is refused before anything is allocated for it.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// The values are those of the colour type byte in IHDR, so ParseHeader compares that byte with
// them directly.
enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

[[noreturn]] void Fail(const std::string& message) { throw PngError("PNG: " + message); }

std::uint32_t ReadBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint16_t ReadBe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Taking an array of five characters makes the compiler refuse any literal that is not four
// letters and the closing zero.
bool IsType(const std::uint8_t* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t colourType = 0;
  // Samples are one byte each, so this is also the number of bytes per pixel that the stride and
  // the filters work with.
  unsigned channels = 0;
};

// The spans point into the caller's file and own nothing. ReadChunks fills them only after the
// chunk's bounds and CRC have been checked.
struct Chunks {
  Header header;
  std::vector<std::span<const std::uint8_t>> idat;
  std::span<const std::uint8_t> palette;  // 3 bytes per entry
  std::span<const std::uint8_t> trns;
  bool hasTrns = false;
};

Header ParseHeader(std::span<const std::uint8_t> data) {
  if (data.size() != 13) Fail("IHDR chunk has length " + std::to_string(data.size()) + ", not 13");
  Header h;
  h.width = ReadBe32(data.data());
  h.height = ReadBe32(data.data() + 4);
  const unsigned depth = data[8];
  h.colourType = data[9];
  const unsigned compression = data[10], filter = data[11], interlace = data[12];
  const std::string size = std::to_string(h.width) + "x" + std::to_string(h.height);
  if (h.width == 0 || h.height == 0) Fail("picture size " + size + " is invalid");
  // Both limits count: 16384 x 2048 is exactly 2^25 pixels and passes, while 16384 x 16384 keeps
  // to the side limit but has 2^28 pixels. The product is taken in 64 bits so that it cannot wrap
  // before the comparison.
  if (h.width > kPngMaxSide || h.height > kPngMaxSide || std::uint64_t{h.width} * h.height > kPngMaxPixels) {
    Fail("picture size " + size + " is too large");
  }
  switch (h.colourType) {
    case kGrey:
      h.channels = 1;
      break;
    case kRgb:
      h.channels = 3;
      break;
    case kPalette:
      h.channels = 1;
      break;
    case kGreyAlpha:
      h.channels = 2;
      break;
    case kRgba:
      h.channels = 4;
      break;
    default:
      Fail("invalid colour type " + std::to_string(h.colourType));
  }
  if (depth != 8) Fail("unsupported bit depth " + std::to_string(depth) + " (only 8 is supported)");
  if (compression != 0) Fail("unknown compression method " + std::to_string(compression));
  if (filter != 0) Fail("unknown filter method " + std::to_string(filter));
  if (interlace == 1) Fail("interlaced pictures are not supported");
  if (interlace != 0) Fail("unknown interlace method " + std::to_string(interlace));
  return h;
}

// Relies on the header, and for palette pictures the palette, having been read already. A palette
// picture may have fewer tRNS entries than colours; Expander makes the rest opaque.
void CheckTrns(const Chunks& c, std::span<const std::uint8_t> data) {
  switch (c.header.colourType) {
    case kPalette:
      if (c.palette.empty()) Fail("tRNS chunk before PLTE");
      if (data.size() > c.palette.size() / 3) Fail("tRNS chunk has more entries than the palette");
      break;
    case kGrey:
      if (data.size() != 2) Fail("tRNS chunk of a grey picture has length " + std::to_string(data.size()));
      break;
    case kRgb:
      if (data.size() != 6) Fail("tRNS chunk of an RGB picture has length " + std::to_string(data.size()));
      break;
    default:
      Fail("tRNS chunk in a picture that has an alpha channel");
  }
}

// Checks the whole chunk sequence (lengths, CRCs, order) before any pixel work.
Chunks ReadChunks(std::span<const std::uint8_t> file) {
  if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) {
    Fail("not a PNG file (bad signature)");
  }
  Chunks c;
  bool seenHeader = false, seenPalette = false, idatEnded = false;
  std::size_t pos = sizeof kSignature;
  for (;;) {
    const std::size_t left = file.size() - pos;
    if (left == 0) Fail(seenHeader ? "IEND chunk missing" : "IHDR chunk missing");
    // Twelve bytes are the least a chunk takes: length, type and CRC, four each. This check also
    // keeps "left - 12" below from wrapping round.
    if (left < 12) Fail("truncated chunk at offset " + std::to_string(pos));
    const std::uint8_t* p = file.data() + pos;
    const std::uint32_t length = ReadBe32(p);
    if (length > kMaxChunkLength) Fail("chunk length " + std::to_string(length) + " exceeds 2^31-1");
    for (int i = 4; i < 8; ++i) {
      // Setting bit 0x20 turns a capital into its small letter, so one range test covers both
      // cases.
      const std::uint8_t ch = p[i] | 0x20;
      if (ch < 'a' || ch > 'z') Fail("invalid chunk type at offset " + std::to_string(pos));
    }
    const std::string name(reinterpret_cast<const char*>(p + 4), 4);
    if (length > left - 12) Fail("truncated " + name + " chunk at offset " + std::to_string(pos));
    // The CRC covers the type and the data but not the length field, hence four bytes more than
    // the data, starting at the type.
    const uLong crc = crc32(0, p + 4, length + 4);
    if (crc != ReadBe32(p + 8 + length)) Fail("CRC mismatch in " + name + " chunk");
    const std::span<const std::uint8_t> data(p + 8, length);
    const std::uint8_t* type = p + 4;
    pos += std::size_t{length} + 12;

    if (!seenHeader) {
      if (!IsType(type, "IHDR")) Fail("IHDR must be the first chunk, found " + name);
      c.header = ParseHeader(data);
      seenHeader = true;
      continue;
    }
    const bool isIdat = IsType(type, "IDAT");
    // Any other chunk after the first IDAT closes the run: IDAT, tEXt, IDAT fails at the second
    // IDAT, while IDAT, tEXt, IEND passes.
    if (!isIdat && !c.idat.empty()) idatEnded = true;
    if (isIdat) {
      if (idatEnded) Fail("IDAT chunks are not consecutive");
      c.idat.push_back(data);
    } else if (IsType(type, "IEND")) {
      // Reading stops here, so bytes after IEND are not looked at.
      break;
    } else if (IsType(type, "PLTE")) {
      if (c.header.colourType == kGrey || c.header.colourType == kGreyAlpha)
        Fail("PLTE chunk in a grey picture");
      if (seenPalette) Fail("second PLTE chunk");
      if (!c.idat.empty()) Fail("PLTE chunk after IDAT");
      if (length == 0 || length % 3 != 0 || length > 256 * 3) {
        Fail("PLTE chunk has length " + std::to_string(length) + ", not 3 to 768 in steps of 3");
      }
      c.palette = data;
      seenPalette = true;
    } else if (IsType(type, "tRNS")) {
      if (c.hasTrns) Fail("second tRNS chunk");
      if (!c.idat.empty()) Fail("tRNS chunk after IDAT");
      CheckTrns(c, data);
      c.trns = data;
      c.hasTrns = true;
    } else if (IsType(type, "IHDR")) {
      Fail("second IHDR chunk");
    } else if ((type[0] & 0x20) == 0) {
      // A capital first letter marks a chunk that a reader must understand. Other unknown chunks,
      // such as tEXt, match no branch and are skipped once their CRC has passed.
      Fail("unknown critical chunk " + name);
    }
  }
  if (c.header.colourType == kPalette && !seenPalette) Fail("palette picture without PLTE chunk");
  if (c.idat.empty()) Fail("no IDAT chunk");
  return c;
}

// Inflates the IDAT chunks one scanline at a time, so only the picture itself is ever allocated.
class ImageData {
 public:
  // Keeps a reference to the chunk list, which must outlive this object. The stream starts zeroed,
  // which tells zlib to use its own allocator and that no input is waiting.
  explicit ImageData(const std::vector<std::span<const std::uint8_t>>& idat) : idat_(idat) {
    if (inflateInit(&zs_) != Z_OK) Fail("zlib cannot start");
  }
  ~ImageData() { inflateEnd(&zs_); }
  // Not copyable: a copy would share zlib's internal state, and both destructors would release it.
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  // Fills exactly size bytes or throws. One call may draw on several IDAT chunks, and one chunk
  // may serve many calls, because zs_ keeps its place in the input between them.
  void Read(std::uint8_t* out, std::size_t size) {
    zs_.next_out = out;
    zs_.avail_out = static_cast<uInt>(size);
    while (zs_.avail_out > 0) {
      if (zs_.avail_in == 0 && !NextChunk()) Fail("image data is shorter than the picture needs");
      const int ret = inflate(&zs_, Z_NO_FLUSH);
      if (ret == Z_STREAM_END) {
        if (zs_.avail_out > 0) Fail("image data is shorter than the picture needs");
      } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
        FailZlib(ret);
      }
    }
  }

  // The stream must end right after the last scanline.
  void ExpectEnd() {
    std::uint8_t extra;
    for (;;) {
      zs_.next_out = &extra;
      zs_.avail_out = 1;
      const int ret = inflate(&zs_, Z_NO_FLUSH);
      // Tested before the return code, since one call can both produce a surplus byte and reach
      // the end of the stream.
      if (zs_.avail_out == 0) Fail("image data is longer than the picture needs");
      if (ret == Z_STREAM_END) return;
      if (ret != Z_OK && ret != Z_BUF_ERROR) FailZlib(ret);
      if (zs_.avail_in == 0 && !NextChunk()) Fail("zlib stream is truncated");
    }
  }

 private:
  bool NextChunk() {
    while (next_ < idat_.size()) {
      const auto chunk = idat_[next_++];
      // An empty IDAT chunk is legal, but handing it on would leave zlib without input while
      // reporting success.
      if (chunk.empty()) continue;
      zs_.next_in = const_cast<Bytef*>(chunk.data());  // zlib's API is not const-correct
      zs_.avail_in = static_cast<uInt>(chunk.size());
      return true;
    }
    return false;
  }

  [[noreturn]] void FailZlib(int ret) const {
    Fail(std::string("zlib error: ") + (zs_.msg              ? zs_.msg
                                        : ret == Z_NEED_DICT ? "preset dictionary"
                                                             : zError(ret)));
  }

  const std::vector<std::span<const std::uint8_t>>& idat_;
  std::size_t next_ = 0;
  z_stream zs_{};
};

// Undoes one scanline's filter (0 to 4, checked by the caller) into out; prev is the previous
// unfiltered line, zeros for the first.
template <unsigned Bpp>
void Unfilter(std::uint8_t filter, const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out,
              std::size_t n) {
  // Sums are kept modulo 256 by the casts: a stored 250 with a left neighbour of 10 gives 260, so
  // 4. "Left" means the same channel one pixel back, which is Bpp bytes; n is a whole number of
  // pixels and at least one.
  switch (filter) {
    case 1:
      for (std::size_t i = 0; i < Bpp; ++i) out[i] = in[i];
      for (std::size_t i = Bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + out[i - Bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + prev[i]);
      break;
    case 3:
      // The first pixel has no left neighbour, which counts as zero, so the average is half the
      // byte above.
      for (std::size_t i = 0; i < Bpp; ++i) out[i] = static_cast<std::uint8_t>(in[i] + (prev[i] >> 1));
      for (std::size_t i = Bpp; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - Bpp] + prev[i]) >> 1));
      }
      break;
    case 4:
      // With left and upper left both zero, the predictor below would always pick the byte above,
      // so the first pixel just adds that.
      for (std::size_t i = 0; i < Bpp; ++i) out[i] = static_cast<std::uint8_t>(in[i] + prev[i]);
      for (std::size_t i = Bpp; i < n; i += Bpp) {
        for (std::size_t k = i; k < i + Bpp; ++k) {
          const int a = out[k - Bpp], b = prev[k], c = prev[k - Bpp];
          // The distances of a, b and c from a + b - c, simplified. For a = 100, b = 120, c = 110
          // they are 10, 10 and 0, so c is taken. Ties must go to a, then b, then c, or the result
          // differs from what the encoder subtracted.
          const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          const int predictor = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
          out[k] = static_cast<std::uint8_t>(in[k] + predictor);
        }
      }
      break;
    default:
      std::memcpy(out, in, n);
      break;
  }
}

using UnfilterFn = void (*)(std::uint8_t, const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                            std::size_t);

// bpp must be 1 to 4, which ParseHeader's channel counts guarantee. Choosing once per picture
// gives each loop a constant pixel size.
UnfilterFn UnfilterFor(unsigned bpp) {
  constexpr UnfilterFn table[] = {Unfilter<1>, Unfilter<2>, Unfilter<3>, Unfilter<4>};
  return table[bpp - 1];
}

// The line's colour as RGBA; hasTrns/trns as validated by ReadChunks.
class Expander {
 public:
  explicit Expander(const Chunks& c) : colourType_(c.header.colourType), hasTrns_(c.hasTrns) {
    if (colourType_ == kPalette) {
      paletteSize_ = static_cast<unsigned>(c.palette.size() / 3);
      for (unsigned i = 0; i < paletteSize_; ++i) {
        // With ten colours and three tRNS entries, colours 3 to 9 get 255.
        const std::uint8_t alpha = i < c.trns.size() ? c.trns[i] : 255;
        palette_[i] = {c.palette[3 * i], c.palette[3 * i + 1], c.palette[3 * i + 2], alpha};
      }
    } else if (hasTrns_) {
      // A grey picture fills only key_[0], an RGB picture all three; CheckTrns has fixed the
      // length at 2 or 6 bytes.
      for (unsigned i = 0; i < c.trns.size() / 2; ++i) key_[i] = ReadBe16(c.trns.data() + 2 * i);
    }
  }

  void Line(const std::uint8_t* raw, std::uint8_t* out, std::uint32_t width) const {
    // RGBA has no case here, because DecodePng unfilters such lines straight into the picture and
    // does not call this.
    switch (colourType_) {
      case kGrey:
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
          const std::uint8_t v = raw[x];
          out[0] = out[1] = out[2] = v;
          out[3] = hasTrns_ && v == key_[0] ? 0 : 255;
        }
        break;
      case kRgb:
        for (std::uint32_t x = 0; x < width; ++x, raw += 3, out += 4) {
          out[0] = raw[0];
          out[1] = raw[1];
          out[2] = raw[2];
          out[3] = hasTrns_ && raw[0] == key_[0] && raw[1] == key_[1] && raw[2] == key_[2] ? 0 : 255;
        }
        break;
      case kPalette: {
        // One check of the line's highest index replaces a test for each pixel. Entries past the
        // palette's end exist in palette_ but are zero, so without it a bad index would pass as a
        // transparent pixel.
        std::uint8_t highest = 0;
        for (std::uint32_t x = 0; x < width; ++x) highest = std::max(highest, raw[x]);
        if (highest >= paletteSize_) {
          Fail("palette index " + std::to_string(highest) + " beyond a palette of " +
               std::to_string(paletteSize_) + " entries");
        }
        for (std::uint32_t x = 0; x < width; ++x, out += 4) std::memcpy(out, palette_[raw[x]].data(), 4);
        break;
      }
      case kGreyAlpha:
        for (std::uint32_t x = 0; x < width; ++x, raw += 2, out += 4) {
          out[0] = out[1] = out[2] = raw[0];
          out[3] = raw[1];
        }
        break;
    }
  }

 private:
  std::uint8_t colourType_;
  bool hasTrns_;
  unsigned paletteSize_ = 0;
  std::array<std::array<std::uint8_t, 4>, 256> palette_{};
  std::array<std::uint16_t, 3> key_{};  // 16-bit samples: a key above 255 never matches
};

}  // namespace

PngPicture DecodePng(std::span<const std::uint8_t> file) {
  const Chunks chunks = ReadChunks(file);
  const Header& h = chunks.header;
  const std::size_t stride = std::size_t{h.width} * h.channels;
  std::uint64_t compressed = 0;
  for (const auto& chunk : chunks.idat) compressed += chunk.size();
  // A 1000 x 1000 RGBA picture needs 4001 * 1000 bytes, filter bytes included; divided by 1032
  // that is 3876, so fewer compressed bytes are refused. The division rounds down, so a borderline
  // file is left for ImageData to judge.
  if ((stride + 1) * h.height / kMaxInflateRatio > compressed)
    Fail("image data is shorter than the picture needs");

  PngPicture picture;
  picture.width = h.width;
  picture.height = h.height;
  // Tells what the file declares, not what the pixels hold: a tRNS chunk sets it even if every
  // pixel turns out opaque.
  picture.hasAlpha = h.colourType == kGreyAlpha || h.colourType == kRgba || chunks.hasTrns;
  picture.rgba.resize(std::size_t{h.width} * h.height * 4);

  ImageData data(chunks.idat);
  const UnfilterFn unfilter = UnfilterFor(h.channels);
  const Expander expander(chunks);
  const std::size_t outStride = std::size_t{h.width} * 4;
  // RGBA lines are unfiltered straight into the picture; the others go through two line buffers.
  const bool direct = h.colourType == kRgba;
  // The extra byte in front is the line's filter type.
  std::vector<std::uint8_t> filtered(stride + 1);
  std::vector<std::uint8_t> lines(direct ? stride : 3 * stride);  // a zero line, then two to alternate
  const std::uint8_t* prev = lines.data();
  for (std::uint32_t y = 0; y < h.height; ++y) {
    data.Read(filtered.data(), filtered.size());
    // Has to come before the unfilter call, which would treat any number above 4 as an unfiltered
    // line.
    if (filtered[0] > 4)
      Fail("unknown filter type " + std::to_string(filtered[0]) + " in line " + std::to_string(y));
    std::uint8_t* out = picture.rgba.data() + y * outStride;
    std::uint8_t* cur = direct ? out : lines.data() + (1 + y % 2) * stride;
    unfilter(filtered[0], filtered.data() + 1, prev, cur, stride);
    if (!direct) expander.Line(cur, out, h.width);
    prev = cur;
  }
  data.ExpectEnd();
  return picture;
}

}  // namespace sljy::core
