/*
 * Tests DecodePng from three sides: pictures made by the test encoder must come back as their
 * samples say, real artwork must match libpng, and broken files must be refused with a fitting
 * message. The round trips build an Image, encode it and compare the decoded RGBA with
 * ExpectedRgba, which works from the samples and never sees the file. Files the encoder would not
 * write are put together chunk by chunk. The memory test watches the allocator through hooks that
 * share two atomics with it.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "PngTestEncoder.h"
#include "core/PngReader.h"

namespace sljy::core {

using core::DecodePng;
using core::PngError;
using core::PngPicture;
using png_test::Assemble;
using png_test::Bytes;
using png_test::Chunk;
using png_test::Compress;
using png_test::Encode;
using png_test::HeaderData;
using png_test::Image;

namespace {

// In PNG's numbering these are grey, RGB, palette, grey with alpha, and RGB with alpha. The
// filters below are none, sub, up, average and Paeth.
constexpr std::uint8_t kColourTypes[] = {0, 2, 3, 4, 6};
constexpr std::uint8_t kFilters[] = {0, 1, 2, 3, 4};

// What the reader must make of the image, worked out sample by sample.
Bytes ExpectedRgba(const Image& image) {
  const unsigned channels = png_test::Channels(image.colourType);
  // A transparent colour is stored as two bytes for each channel, high byte first, even at 8 bits.
  // {0x01, 0x00} is therefore 256, which no 8-bit sample can equal.
  const auto key = [&image](std::size_t i) { return image.trns[2 * i] << 8 | image.trns[2 * i + 1]; };
  Bytes out;
  for (std::size_t p = 0; p < std::size_t{image.width} * image.height; ++p) {
    const std::uint8_t* s = image.samples.data() + p * channels;
    switch (image.colourType) {
      case 0:
        out.insert(out.end(), {s[0], s[0], s[0]});
        out.push_back(!image.trns.empty() && s[0] == key(0) ? 0 : 255);
        break;
      case 2:
        out.insert(out.end(), {s[0], s[1], s[2]});
        // All three channels have to match; a pixel that shares only one or two of them with the
        // key stays opaque.
        out.push_back(!image.trns.empty() && s[0] == key(0) && s[1] == key(1) && s[2] == key(2) ? 0 : 255);
        break;
      case 3:
        out.insert(out.end(), image.palette.begin() + 3 * s[0], image.palette.begin() + 3 * s[0] + 3);
        // The transparency list may be shorter than the palette, and the entries past its end are
        // opaque.
        out.push_back(s[0] < image.trns.size() ? image.trns[s[0]] : 255);
        break;
      case 4:
        out.insert(out.end(), {s[0], s[0], s[0], s[1]});
        break;
      case 6:
        out.insert(out.end(), s, s + 4);
        break;
    }
  }
  return out;
}

// Fills an image with noise from the caller's generator. The seeds are fixed in the tests, so a
// failing picture comes out the same on the next run as long as the order of the draws is kept. No
// transparency data is set.
Image RandomImage(std::uint8_t colourType, std::uint32_t width, std::uint32_t height, std::mt19937& rng) {
  Image image{width, height, colourType, {}, {}, {}};
  const unsigned paletteSize = 7;
  image.samples.resize(std::size_t{width} * height * png_test::Channels(colourType));
  // Palette samples are indexes, so they are held to 0 to 6 for the seven colours made below; a
  // larger index would make the file invalid.
  for (auto& s : image.samples) s = static_cast<std::uint8_t>(colourType == 3 ? rng() % paletteSize : rng());
  if (colourType == 3) {
    for (unsigned i = 0; i < 3 * paletteSize; ++i) image.palette.push_back(static_cast<std::uint8_t>(rng()));
  }
  return image;
}

struct Reference {
  std::uint32_t width = 0, height = 0;
  bool hasAlpha = false;
  Bytes rgba;
};

// Decodes with libpng's simplified interface as a second opinion. A failure is recorded as a test
// failure and leaves an empty or partly filled result, so the comparison in the caller goes on
// without a crash.
Reference DecodeWithLibpng(const Bytes& file) {
  png_image image;
  // libpng requires the structure to be cleared and its version set before the read begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Reference ref;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    ADD_FAILURE() << "libpng: " << image.message;
    return ref;
  }
  ref.width = image.width;
  ref.height = image.height;
  // This has to be read before the next assignment replaces the file's own format with the one
  // asked for.
  ref.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Asking for RGBA makes libpng expand grey and palette pictures and fill in 255 where there is
  // no alpha. PNG_IMAGE_SIZE depends on the format, so the buffer is sized only after this.
  image.format = PNG_FORMAT_RGBA;
  ref.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which is also the layout ExpectedRgba and the
  // reader are compared in.
  if (!png_image_finish_read(&image, nullptr, ref.rgba.data(), 0, nullptr))
    ADD_FAILURE() << "libpng: " << image.message;
  png_image_free(&image);
  return ref;
}

// The caller states hasAlpha because it cannot be told from the pixels: a file with a colour key
// that matches nothing still counts as having alpha, though all its pixels are opaque.
void ExpectDecodesTo(const Bytes& file, const Image& image, bool hasAlpha) {
  const PngPicture picture = DecodePng(file);
  EXPECT_EQ(picture.width, image.width);
  EXPECT_EQ(picture.height, image.height);
  EXPECT_EQ(picture.hasAlpha, hasAlpha);
  EXPECT_EQ(picture.rgba, ExpectedRgba(image));
}

// Returns the reader's message. A file that decodes gives a text containing none of the words the
// malformed cases look for, so it fails there; an exception of another type is not caught and
// fails the test.
std::string ErrorOf(const Bytes& file) {
  try {
    DecodePng(file);
  } catch (const PngError& e) {
    return e.what();
  }
  return "(decoded without error)";
}

// Both are atomic because the hooks run in whichever thread allocates. Recording confines the
// measurement to the decoding.
std::atomic<bool> recording{false};
std::atomic<std::size_t> largestBlock{0};

// The host build always runs under AddressSanitizer, whose allocator reports every block to these.
void OnMalloc(const volatile void*, std::size_t size) {
  if (!recording) return;
  std::size_t seen = largestBlock;
  // A failed exchange loads the current value into seen, so the loop ends either when this size is
  // stored or when another thread has stored one at least as large. Nothing in here may allocate,
  // since it runs inside the allocator.
  while (size > seen && !largestBlock.compare_exchange_weak(seen, size)) {
  }
}
// The hooks are installed as a pair, so one for freeing has to exist although nothing is done with
// it.
void OnFree(const volatile void*) {}

// Gives the size of the largest single block requested while decoding, not the total. The file is
// complete before recording starts, so the encoder's own buffers do not count. A refusal is
// expected for some inputs and ignored.
std::size_t LargestAllocationDecoding(const Bytes& file) {
  // The static makes this happen once per process; each further installation would add another
  // pair of hooks.
  static const int hooks = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  EXPECT_NE(hooks, 0);
  largestBlock = 0;
  recording = true;
  try {
    DecodePng(file);
  } catch (const PngError&) {
  }
  recording = false;
  return largestBlock;
}

// Binary mode and stream buffer iterators keep each byte as it is, with no line end conversion and
// no skipped white space. A file that cannot be opened gives an empty result, which libpng then
// reports.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(PngReader, EveryColourTypeFilterAndWidthRoundTrips) {
  std::mt19937 rng(7);
  for (const std::uint8_t colourType : kColourTypes) {
    for (const std::uint8_t filter : kFilters) {
      // A width of 1 leaves no pixel to the left, so the filters work with zeros there, and the
      // four lines give those that look upwards something to read. The odd widths give line
      // lengths that are not round numbers.
      for (const std::uint32_t width : {1u, 2u, 3u, 5u, 17u}) {
        SCOPED_TRACE(testing::Message() << "colour type " << int{colourType} << ", filter " << int{filter}
                                        << ", width " << width);
        const Image image = RandomImage(colourType, width, 4, rng);
        const Bytes file = Encode(image, std::span(&filter, 1));
        ExpectDecodesTo(file, image, colourType == 4 || colourType == 6);
        // The encoder and the reader could share a mistake; libpng has its own reading.
        EXPECT_EQ(DecodeWithLibpng(file).rgba, ExpectedRgba(image));
      }
    }
  }
}

TEST(PngReader, FiltersChangingEveryLineAcrossManyIdatChunks) {
  std::mt19937 rng(11);
  // Eleven filters for eleven lines, so each line takes its own entry. The first is Paeth, which
  // has no line above to use, and it also appears twice in a row.
  const std::uint8_t filters[] = {4, 0, 3, 1, 2, 4, 4, 3, 2, 1, 0};
  for (const std::uint8_t colourType : kColourTypes) {
    // The largest picture here is 11 * (1 + 13 * 4) = 583 bytes before compression, and stays
    // below 1000 afterwards. Cut into 1000 chunks, each IDAT holds one byte or none, so the reader
    // must carry its state from chunk to chunk and accept empty ones.
    for (const unsigned idatChunks : {2u, 7u, 1000u}) {
      SCOPED_TRACE(testing::Message()
                   << "colour type " << int{colourType} << ", " << idatChunks << " IDAT chunks");
      const Image image = RandomImage(colourType, 13, 11, rng);
      ExpectDecodesTo(Encode(image, filters, idatChunks), image, colourType == 4 || colourType == 6);
    }
  }
}

TEST(PngReader, PaletteTakesAlphaFromTrnsAndLeavesTheRestOpaque) {
  Image image{3, 2, 3, {}, {}, {}};
  image.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
  image.samples = {0, 1, 2, 3, 4, 0};
  const std::uint8_t none = 0;
  const PngPicture opaque = DecodePng(Encode(image, std::span(&none, 1)));
  EXPECT_FALSE(opaque.hasAlpha);
  EXPECT_EQ(opaque.rgba[3], 255);

  // Three alpha values for five colours: indexes 3 and 4 are not covered and come out as 255.
  image.trns = {0, 128, 255};
  const PngPicture picture = DecodePng(Encode(image, std::span(&none, 1)));
  EXPECT_TRUE(picture.hasAlpha);
  EXPECT_EQ(picture.rgba, (Bytes{10,  20,  30,  0,   40,  50,  60,  128, 70, 80, 90, 255,
                                 100, 110, 120, 255, 130, 140, 150, 255, 10, 20, 30, 0}));
}

TEST(PngReader, TrnsColourKeyMakesMatchingGreyAndRgbPixelsTransparent) {
  const std::uint8_t filter = 1;
  struct Case {
    const char* name;
    Image image;
  };
  // In the last case the key's red is 0x0101 = 257 while the sample is 1. A reader that compared
  // just the low bytes would wrongly make the pixel transparent.
  const Case cases[] = {
      {"grey key 0x33", {4, 1, 0, {0x33, 0x34, 0x33, 0}, {}, {0x00, 0x33}}},
      {"grey key above 255 never matches", {2, 1, 0, {0x00, 0x01}, {}, {0x01, 0x00}}},
      {"rgb key", {3, 1, 2, {1, 2, 3, 1, 2, 4, 1, 2, 3}, {}, {0, 1, 0, 2, 0, 3}}},
      {"rgb key with a high byte", {1, 1, 2, {1, 2, 3}, {}, {1, 1, 0, 2, 0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDecodesTo(Encode(c.image, std::span(&filter, 1)), c.image, true);
  }
  // A literal check beside the computed ones, so that a mistake shared by ExpectedRgba and the
  // reader would still show: the first sample is 0x33, the key.
  EXPECT_EQ(DecodePng(Encode(cases[0].image, std::span(&filter, 1))).rgba[3], 0);
}

TEST(PngReader, SkipsAncillaryChunksAndWhatFollowsIend) {
  std::mt19937 rng(3);
  const Image image = RandomImage(2, 5, 3, rng);
  const std::uint8_t sub = 1;
  const Bytes ihdr = Chunk("IHDR", HeaderData(5, 3, 2));
  const Bytes data = Compress(png_test::FilterLines(image, std::span(&sub, 1)));
  const Bytes text = Chunk("tEXt", Bytes{'T', 'i', 't', 'l', 'e', 0, 'x'});
  // PLTE is a critical chunk, but in an RGB picture it is merely a suggestion for reduced displays
  // and must not change the pixels.
  const Bytes suggestedPalette = Chunk("PLTE", Bytes{1, 2, 3});
  const Bytes empty = Chunk("IDAT", {});
  const std::span whole(data);
  // The compressed data is cut after four bytes with an empty IDAT on either side of the first
  // piece, which is allowed since the IDAT chunks still follow each other directly. The junk after
  // IEND is no chunk at all and would fail if it were read as one.
  const Bytes file = Assemble({ihdr, text, Chunk("zzZz", Bytes{9}), suggestedPalette, empty,
                               Chunk("IDAT", whole.first(4)), empty, Chunk("IDAT", whole.subspan(4)),
                               Chunk("tIME", Bytes(7, 1)), Chunk("IEND", {}), Bytes{'j', 'u', 'n', 'k'}});
  ExpectDecodesTo(file, image, false);
}

TEST(PngReader, SizeLimitsAreInclusive) {
  // 8192 * 4096 is exactly 2^25, the limit on pixels, though both sides are well inside the limit
  // of 16384. The malformed cases add one line to it, 8192 by 4097, and expect a refusal.
  for (const auto& [width, height] : {std::pair{16384u, 1u}, {1u, 16384u}, {8192u, 4096u}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    // Each line is a filter byte of 0 and one grey sample per pixel, hence width + 1.
    const Bytes lines(std::size_t{height} * (width + 1), 0);
    const PngPicture picture = DecodePng(Assemble(
        {Chunk("IHDR", HeaderData(width, height, 0)), Chunk("IDAT", Compress(lines)), Chunk("IEND", {})}));
    EXPECT_EQ(picture.rgba.size(), std::size_t{width} * height * 4);
    // The last byte is the alpha of the last pixel, so 255 shows that the picture was filled to
    // its end.
    EXPECT_EQ(picture.rgba.back(), 255);
  }
}

TEST(PngReader, EveryArtworkFileMatchesLibpng) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SLJY_TEST_ART_DIR)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const Bytes file = ReadFile(entry.path());
    const Reference expected = DecodeWithLibpng(file);
    const PngPicture picture = DecodePng(file);
    EXPECT_EQ(picture.width, expected.width);
    EXPECT_EQ(picture.height, expected.height);
    EXPECT_EQ(picture.hasAlpha, expected.hasAlpha);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both pictures byte by byte.
    EXPECT_TRUE(picture.rgba == expected.rgba);
  }
  // Without a lower bound, a wrong or empty folder would pass with nothing compared.
  EXPECT_GE(files, 30);
}

TEST(PngReader, MalformedFilesAreRefusedWithTheReason) {
  // A valid 3x2 RGB picture and its parts, for the cases to break.
  const auto ihdr = [](std::uint32_t w, std::uint32_t h, std::uint8_t colourType, std::uint8_t depth = 8,
                       std::uint8_t compression = 0, std::uint8_t filter = 0, std::uint8_t interlace = 0) {
    return Chunk("IHDR", HeaderData(w, h, colourType, depth, compression, filter, interlace));
  };
  const auto idat = [](const Bytes& lines) { return Chunk("IDAT", Compress(lines)); };
  // The last byte of a chunk belongs to its CRC, so flipping a bit there leaves type and data
  // intact.
  const auto badCrc = [](Bytes chunk) {
    chunk.back() ^= 1;
    return chunk;
  };
  const Bytes header = ihdr(3, 2, 2);
  // Two lines, each a filter byte and 3 * 3 samples, 20 bytes in all. The sizes below follow the
  // same pattern with one byte per pixel.
  const Bytes lines(2 * (1 + 9), 0);
  const Bytes data = idat(lines);
  const Bytes end = Chunk("IEND", {});
  const Bytes good = Assemble({header, data, end});
  const Bytes text = Chunk("tEXt", Bytes{'a', 0, 'b'});
  const Bytes greyHeader = ihdr(3, 2, 0), greyLines(2 * (1 + 3), 0);
  const Bytes paletteHeader = ihdr(3, 2, 3);
  // Two colours, so 0 and 1 are the valid indexes.
  const Bytes palette = Chunk("PLTE", Bytes{1, 2, 3, 4, 5, 6});
  const Bytes paletteLines(2 * (1 + 3), 0);

  const auto truncated = [](Bytes file, std::size_t cut) {
    file.resize(file.size() - cut);
    return file;
  };
  const auto withByte = [](Bytes file, std::size_t at, std::uint8_t value) {
    file[at] = value;
    return file;
  };
  Bytes hugeLength = header;
  // This is the top byte of the length, which turns 13 into 0x8000000D. The length is not covered
  // by the CRC, so the length is the thing that is wrong.
  hugeLength[0] = 0x80;
  // The chunk gets a correct CRC, which leaves the digit in its type as the reason to refuse it.
  Bytes badType = Chunk("ID4T", Compress(lines));
  Bytes shortLines = lines, longLines = lines, badFilter = lines;
  shortLines.pop_back();
  longLines.push_back(0);
  // Lines are 10 bytes long, so index 10 is the second line's filter byte, and 5 is the first type
  // beyond the defined ones.
  badFilter[10] = 5;
  Bytes badAdler = Compress(lines);
  badAdler.back() ^= 1;
  // A zlib stream ends in its four-byte Adler-32. All the pixels are present here, and the file
  // must still be refused.
  const Bytes noAdler = truncated(Compress(lines), 4);
  const Bytes presetDictionary = {0x78, 0xbb, 0, 0, 0, 1, 0x63, 0, 0};
  const Bytes bomb = [&] {
    Bytes zeros(1 << 20, 0);
    return Compress(zeros);
  }();
  Bytes highIndex = paletteLines;
  // Lines are 4 bytes long, so index 6 is the second pixel of the second line. Its filter is 0,
  // which keeps the value as it is: 2, one past the palette.
  highIndex[6] = 2;

  struct Case {
    const char* name;
    Bytes file;
    const char* word;
  };
  // Each word ties a refusal to its cause, so a file turned down for some other fault fails the
  // test. The cuts are measured from the end: the header-only file has 8 + 25 = 33 bytes, and 20
  // fewer leave 5 of the 8 that start a chunk. In the good file, 20 bytes take IEND's 12, the
  // IDAT's CRC and 4 bytes of its data.
  const Case cases[] = {
      {"empty file", {}, "signature"},
      {"bad signature", withByte(good, 1, 'p'), "signature"},
      {"nothing after the signature", Assemble({}), "IHDR"},
      {"chunk header cut short", truncated(Assemble({header}), 20), "truncated"},
      {"chunk data cut short", truncated(good, 20), "truncated"},
      {"chunk length above 2^31-1", Assemble({hugeLength, data, end}), "exceeds"},
      {"CRC of IHDR", Assemble({badCrc(header), data, end}), "CRC"},
      {"CRC of IDAT", Assemble({header, badCrc(data), end}), "CRC"},
      {"CRC of an ancillary chunk", Assemble({header, badCrc(text), data, end}), "CRC"},
      {"CRC of IEND", Assemble({header, data, badCrc(end)}), "CRC"},
      {"chunk type with a digit", Assemble({header, badType, end}), "chunk type"},
      {"unknown critical chunk", Assemble({header, Chunk("CRIT", {}), data, end}), "critical"},
      {"IHDR missing", Assemble({data, end}), "IHDR"},
      {"IHDR not first", Assemble({text, header, data, end}), "IHDR"},
      {"IHDR of 12 bytes", Assemble({Chunk("IHDR", Bytes(12, 1)), data, end}), "IHDR"},
      {"IHDR of 14 bytes", Assemble({Chunk("IHDR", Bytes(14, 1)), data, end}), "IHDR"},
      {"second IHDR", Assemble({header, header, data, end}), "IHDR"},
      {"width 0", Assemble({ihdr(0, 2, 2), data, end}), "invalid"},
      {"height 0", Assemble({ihdr(3, 0, 2), data, end}), "invalid"},
      {"width above 16384", Assemble({ihdr(16385, 1, 0), data, end}), "too large"},
      {"height above 16384", Assemble({ihdr(1, 16385, 0), data, end}), "too large"},
      {"more than 2^25 pixels", Assemble({ihdr(8192, 4097, 0), data, end}), "too large"},
      {"width 2^31", Assemble({ihdr(0x80000000, 1, 0), data, end}), "too large"},
      {"bit depth 16", Assemble({ihdr(3, 2, 2, 16), data, end}), "bit depth"},
      {"bit depth 1", Assemble({ihdr(3, 2, 0, 1), data, end}), "bit depth"},
      {"bit depth 4 palette", Assemble({ihdr(3, 2, 3, 4), palette, data, end}), "bit depth"},
      {"colour type 1", Assemble({ihdr(3, 2, 1), data, end}), "colour type"},
      {"colour type 5", Assemble({ihdr(3, 2, 5), data, end}), "colour type"},
      {"colour type 7", Assemble({ihdr(3, 2, 7), data, end}), "colour type"},
      {"compression method 1", Assemble({ihdr(3, 2, 2, 8, 1), data, end}), "compression method"},
      {"filter method 1", Assemble({ihdr(3, 2, 2, 8, 0, 1), data, end}), "filter method"},
      {"interlaced", Assemble({ihdr(3, 2, 2, 8, 0, 0, 1), data, end}), "interlace"},
      {"interlace method 2", Assemble({ihdr(3, 2, 2, 8, 0, 0, 2), data, end}), "interlace"},
      {"palette picture without PLTE", Assemble({paletteHeader, idat(paletteLines), end}), "PLTE"},
      {"empty PLTE", Assemble({paletteHeader, Chunk("PLTE", {}), idat(paletteLines), end}), "PLTE"},
      {"PLTE of 4 bytes", Assemble({paletteHeader, Chunk("PLTE", Bytes(4, 0)), idat(paletteLines), end}),
       "PLTE"},
      {"PLTE of 257 entries",
       Assemble({paletteHeader, Chunk("PLTE", Bytes(771, 0)), idat(paletteLines), end}), "PLTE"},
      {"PLTE in a grey picture", Assemble({greyHeader, palette, idat(greyLines), end}), "PLTE"},
      {"second PLTE", Assemble({paletteHeader, palette, palette, idat(paletteLines), end}), "PLTE"},
      {"PLTE after IDAT", Assemble({paletteHeader, idat(paletteLines), palette, end}), "PLTE"},
      {"palette index beyond the palette", Assemble({paletteHeader, palette, idat(highIndex), end}),
       "palette index"},
      {"tRNS before PLTE",
       Assemble({paletteHeader, Chunk("tRNS", Bytes{1}), palette, idat(paletteLines), end}), "tRNS"},
      {"tRNS longer than the palette",
       Assemble({paletteHeader, palette, Chunk("tRNS", Bytes{1, 2, 3}), idat(paletteLines), end}), "tRNS"},
      {"grey tRNS of 1 byte", Assemble({greyHeader, Chunk("tRNS", Bytes{1}), idat(greyLines), end}), "tRNS"},
      {"RGB tRNS of 2 bytes", Assemble({header, Chunk("tRNS", Bytes{0, 1}), data, end}), "tRNS"},
      {"tRNS with an alpha channel",
       Assemble({ihdr(1, 1, 6), Chunk("tRNS", Bytes{0, 1}), idat(Bytes(5)), end}), "tRNS"},
      {"second tRNS",
       Assemble({greyHeader, Chunk("tRNS", Bytes{0, 1}), Chunk("tRNS", Bytes{0, 1}), idat(greyLines), end}),
       "tRNS"},
      {"tRNS after IDAT", Assemble({greyHeader, idat(greyLines), Chunk("tRNS", Bytes{0, 1}), end}), "tRNS"},
      {"no IDAT", Assemble({header, end}), "IDAT"},
      {"IDAT chunks split by another chunk", Assemble({header, data, text, data, end}), "IDAT"},
      {"not zlib data", Assemble({header, Chunk("IDAT", Bytes{1, 2, 3, 4, 5, 6}), end}), "zlib"},
      {"preset dictionary", Assemble({header, Chunk("IDAT", presetDictionary), end}), "zlib"},
      {"wrong Adler-32", Assemble({header, Chunk("IDAT", badAdler), end}), "zlib"},
      {"stream without its Adler-32", Assemble({header, Chunk("IDAT", noAdler), end}), "zlib stream"},
      {"one byte short", Assemble({header, idat(shortLines), end}), "shorter"},
      {"one byte short, more bytes after the stream",
       Assemble({header,
                 Chunk("IDAT",
                       [&] {
                         Bytes stream = Compress(shortLines);
                         // The bytes lie behind the end of the zlib stream, so they must not make
                         // up for the missing pixel byte.
                         stream.insert(stream.end(), {1, 2, 3});
                         return stream;
                       }()),
                 end}),
       "shorter"},
      {"one byte long", Assemble({header, idat(longLines), end}), "longer"},
      {"a megabyte for a 3x2 picture", Assemble({header, Chunk("IDAT", bomb), end}), "longer"},
      {"far too little data for 16384x2048", Assemble({ihdr(16384, 2048, 6), data, end}), "shorter"},
      {"filter type 5", Assemble({header, idat(badFilter), end}), "filter type"},
      {"IEND missing", Assemble({header, data}), "IEND"},
  };
  // If the unbroken file did not decode, the refusals below would prove nothing, so the test stops
  // here.
  ASSERT_NO_THROW(DecodePng(good));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = ErrorOf(c.file);
    EXPECT_NE(message.find(c.word), std::string::npos) << message;
  }
}

TEST(PngReader, MemoryFollowsTheDataNotTheDeclaredSize) {
  const Bytes lines(2 * (1 + 3 * 4), 0);
  const Bytes smallData = Compress(lines);
  const Bytes megabyteOfZeros = Compress(Bytes(1 << 20, 0));
  const Bytes end = Chunk("IEND", {});
  // The header declares 16384 * 2048 * 4 bytes, 128 MiB, while the data unpacks to 26 bytes.
  // Allocating the picture from the header alone would exceed the limit of 256 KiB by far.
  const Bytes claimsHuge =
      Assemble({Chunk("IHDR", HeaderData(16384, 2048, 6)), Chunk("IDAT", smallData), end});
  // The reverse case: the picture needs 26 bytes but the data unpacks to a mebibyte, so unpacking
  // has to stop once the picture is full.
  const Bytes bomb = Assemble({Chunk("IHDR", HeaderData(3, 2, 6)), Chunk("IDAT", megabyteOfZeros), end});
  EXPECT_LT(LargestAllocationDecoding(claimsHuge), 256u * 1024);
  EXPECT_LT(LargestAllocationDecoding(bomb), 256u * 1024);

  const Bytes big = Assemble(
      {Chunk("IHDR", HeaderData(512, 512, 6)), Chunk("IDAT", Compress(Bytes(512 * (1 + 512 * 4), 0))), end});
  // Shows that the hooks do see the reader's buffers: a real picture of 512 by 512 needs a block
  // of at least 1 MiB. If the hooks saw nothing, the two limits above would hold for no reason.
  EXPECT_GE(LargestAllocationDecoding(big), 512u * 512 * 4);
}

}  // namespace sljy::core
