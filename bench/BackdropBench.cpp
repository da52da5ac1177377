// Rebuilding the backdrop's premultiplied BGRA pixels against copying the same 1200x700x4 bytes.
#include <cstdio>
#include <cstring>

#include "bench/RatioReporter.h"
#include "core/PngReader.h"
#include "core/Premultiply.h"

namespace sljy::bench {

namespace {

// The picture is decoded on the first call and kept for the whole run. Each benchmark fetches it
// before its timed loop, so neither reading the file nor decoding it enters the figures.
const std::vector<std::uint8_t>& BackdropRgba() {
  static const std::vector<std::uint8_t> rgba =
      core::DecodePng(bench::ReadFile(SLJY_BENCH_ART_DIR "/LauncherSkin.png")).rgba;
  return rgba;
}

void BM_PremultiplyToBgra(benchmark::State& state) {
  const auto& rgba = BackdropRgba();
  std::vector<std::uint8_t> bgra(rgba.size());
  for (auto _ : state) {
    core::PremultiplyToBgra(rgba, bgra);
    // Nothing reads the result, so these two calls keep the compiler from dropping the writes as
    // dead work.
    benchmark::DoNotOptimize(bgra.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rgba.size()));
}

// What a processor without AVX2 gets.
void BM_PremultiplyToBgraSse2(benchmark::State& state) {
  const auto& rgba = BackdropRgba();
  std::vector<std::uint8_t> bgra(rgba.size());
  for (auto _ : state) {
    core::PremultiplyToBgra(rgba, bgra, core::VectorPath::Sse2);
    benchmark::DoNotOptimize(bgra.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rgba.size()));
}

// The yardstick: the same source, the same byte count and a buffer likewise allocated outside the
// loop, so that only the work per byte differs.
void BM_Memcpy(benchmark::State& state) {
  const auto& rgba = BackdropRgba();
  std::vector<std::uint8_t> bgra(rgba.size());
  for (auto _ : state) {
    std::memcpy(bgra.data(), rgba.data(), rgba.size());
    benchmark::DoNotOptimize(bgra.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rgba.size()));
}

// The ratios in main are looked up by these function names; renaming a function means changing its
// string there too.
BENCHMARK(BM_PremultiplyToBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PremultiplyToBgraSse2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace sljy::bench

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::bench;
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  // The ratios below are worked out from the timings the reporter receives during this run, so it
  // has to come first.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("AVX2: %s\n", core::HasAvx2() ? "yes (the default path)" : "no");
  reporter.PrintRatio("BM_PremultiplyToBgra", "BM_Memcpy");
  reporter.PrintRatio("BM_PremultiplyToBgraSse2", "BM_Memcpy");
  benchmark::Shutdown();
}
