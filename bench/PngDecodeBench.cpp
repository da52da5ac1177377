// The backdrop picture decoded by our reader and by libpng, to RGBA in a fresh buffer each time.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "bench/RatioReporter.h"
#include "core/PngReader.h"

namespace sljy::bench {

namespace {

// Three benchmarks decode the same PNG bytes, which are read from disk on first use and then kept
// in memory for every later iteration. One uses the project's decoder, the others libpng's
// simplified and classic interfaces. After the run, main prints the project decoder's ratio to
// each libpng one.
const std::vector<std::uint8_t>& Backdrop() {
  static const std::vector<std::uint8_t> file = bench::ReadFile(SLJY_BENCH_ART_DIR "/LauncherSkin.png");
  return file;
}

void BM_DecodePng(benchmark::State& state) {
  for (auto _ : state) {
    core::PngPicture picture = core::DecodePng(Backdrop());
    benchmark::DoNotOptimize(picture.rgba.data());
  }
}

void BM_LibpngSimplified(benchmark::State& state) {
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, Backdrop().data(), Backdrop().size())) {
      state.SkipWithError(image.message);
      break;
    }
    // Set after the header is read and before the buffer is sized, because PNG_IMAGE_SIZE works
    // from both the dimensions and the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
      state.SkipWithError(image.message);
      break;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
}

// A cursor over the encoded bytes. ReadFromMemory advances it, so each decode needs a new one.
struct MemoryReader {
  const std::uint8_t* data;
  std::size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t size) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in ClassicDecode, so the copy below
  // never runs past the end.
  if (size > reader->left) png_error(png, "read past the end");
  std::memcpy(out, reader->data, size);
  reader->data += size;
  reader->left -= size;
}

// libpng reports errors by longjmp, so nothing with a destructor lives inside the setjmp scope.
bool ClassicDecode(MemoryReader& reader, std::vector<std::uint8_t>& rgba, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  // The first pass gets 0. After a libpng error control comes back here with a nonzero value,
  // skips the block and still frees both structs. By then ok has not been changed, so the result
  // is false.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    // Palette and low-depth grey become 8-bit samples, grey becomes RGB, and pixels without alpha
    // get 0xff, giving four bytes for each pixel of an 8-bit picture.
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    rgba.resize(std::size_t{width} * height * 4);
    rows.resize(height);
    // Rows point into rgba, so it must have its final size first. At a width of 100, row 2 starts
    // at byte 800.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + std::size_t{y} * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

void BM_LibpngClassic(benchmark::State& state) {
  for (auto _ : state) {
    MemoryReader reader{Backdrop().data(), Backdrop().size()};
    std::vector<std::uint8_t> rgba;
    std::vector<png_bytep> rows;
    if (!ClassicDecode(reader, rgba, rows)) {
      state.SkipWithError("libpng failed");
      break;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
}

BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngSimplified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngClassic)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace sljy::bench

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::bench;
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered function names, and the run must come first to supply the
  // times.
  reporter.PrintRatio("BM_DecodePng", "BM_LibpngSimplified");
  reporter.PrintRatio("BM_DecodePng", "BM_LibpngClassic");
  benchmark::Shutdown();
}
