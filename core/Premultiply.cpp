#include "core/Premultiply.h"

#include <cstddef>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sljy::core {
namespace {

// v / 255 as (v * 0x8081) >> 23: exact for every v up to 255 * 255 + 127.
inline std::uint8_t Scale(unsigned c, unsigned a) {
  return static_cast<std::uint8_t>(((c * a + 127) * 0x8081u) >> 23);
}

void ScalarPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t from, std::size_t size) {
  for (std::size_t i = from; i < size; i += 4) {
    const unsigned r = in[i], g = in[i + 1], b = in[i + 2], a = in[i + 3];
    out[i] = Scale(b, a);
    out[i + 1] = Scale(g, a);
    out[i + 2] = Scale(r, a);
    out[i + 3] = static_cast<std::uint8_t>(a);
  }
}

#if defined(__x86_64__)
// The vector code splits each 32-bit pixel into R,B and G,A pairs of 16-bit lanes, so that one
// multiply scales two channels; alpha is "scaled" by 255, which leaves it unchanged. Most of the
// backdrop is opaque, where only the channel order changes: sixteen pixels share one opacity test,
// which keeps the test cheap and the branch predictable.

// With R (or G) in the low 16 bits of each pixel and B (or A) in the high 16, exchanges the two.
inline __m128i SwapHalves(__m128i v) { return _mm_or_si128(_mm_slli_epi32(v, 16), _mm_srli_epi32(v, 16)); }

inline __m128i ScaleFour(__m128i rgba) {
  const __m128i low = _mm_set1_epi32(0x00ff00ff);
  const __m128i rb = _mm_and_si128(rgba, low);
  const __m128i ga = _mm_and_si128(_mm_srli_epi32(rgba, 8), low);
  const __m128i a = _mm_srli_epi32(rgba, 24);
  const __m128i aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  const __m128i a255 = _mm_or_si128(a, _mm_set1_epi32(0x00ff0000));
  const __m128i half = _mm_set1_epi16(127), magic = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i rbScaled =
      _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(rb, aa), half), magic), 7);
  const __m128i gaScaled =
      _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(ga, a255), half), magic), 7);
  return _mm_or_si128(SwapHalves(rbScaled), _mm_slli_epi16(gaScaled, 8));
}

inline __m128i SwapRedBlue(__m128i rgba) {
  const __m128i rb = _mm_and_si128(rgba, _mm_set1_epi32(0x00ff00ff));
  return _mm_or_si128(SwapHalves(rb), _mm_and_si128(rgba, _mm_set1_epi32(static_cast<int>(0xff00ff00))));
}

inline bool AllOpaque(__m128i rgba) {
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(rgba, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
}

// Returns how many bytes it did: every whole group of four pixels.
std::size_t Sse2Blocks(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const auto* src = reinterpret_cast<const __m128i*>(in + i);
    auto* dst = reinterpret_cast<__m128i*>(out + i);
    const __m128i p0 = _mm_loadu_si128(src), p1 = _mm_loadu_si128(src + 1);
    const __m128i p2 = _mm_loadu_si128(src + 2), p3 = _mm_loadu_si128(src + 3);
    if (AllOpaque(_mm_and_si128(_mm_and_si128(p0, p1), _mm_and_si128(p2, p3)))) {
      _mm_storeu_si128(dst, SwapRedBlue(p0));
      _mm_storeu_si128(dst + 1, SwapRedBlue(p1));
      _mm_storeu_si128(dst + 2, SwapRedBlue(p2));
      _mm_storeu_si128(dst + 3, SwapRedBlue(p3));
    } else {
      _mm_storeu_si128(dst, ScaleFour(p0));
      _mm_storeu_si128(dst + 1, ScaleFour(p1));
      _mm_storeu_si128(dst + 2, ScaleFour(p2));
      _mm_storeu_si128(dst + 3, ScaleFour(p3));
    }
  }
  for (; i + 16 <= size; i += 16) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), ScaleFour(pixels));
  }
  return i;
}

// AVX2 reorders the channels with one byte shuffle before scaling, so the lanes come out in place.
__attribute__((target("avx2"))) inline __m256i ScaleEight(__m256i bgra) {
  const __m256i low = _mm256_set1_epi32(0x00ff00ff);
  const __m256i br = _mm256_and_si256(bgra, low);
  const __m256i ga = _mm256_and_si256(_mm256_srli_epi32(bgra, 8), low);
  const __m256i a = _mm256_srli_epi32(bgra, 24);
  const __m256i aa = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
  const __m256i a255 = _mm256_or_si256(a, _mm256_set1_epi32(0x00ff0000));
  const __m256i half = _mm256_set1_epi16(127), magic = _mm256_set1_epi16(static_cast<short>(0x8081));
  const __m256i brScaled =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(br, aa), half), magic), 7);
  const __m256i gaScaled =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(ga, a255), half), magic), 7);
  return _mm256_or_si256(brScaled, _mm256_slli_epi16(gaScaled, 8));
}

// Returns how many bytes it did: every whole block of sixteen pixels.
__attribute__((target("avx2"))) std::size_t Avx2Blocks(const std::uint8_t* in, std::uint8_t* out,
                                                       std::size_t size) {
  const __m256i toBgra = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6,
                                          5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const auto* src = reinterpret_cast<const __m256i*>(in + i);
    auto* dst = reinterpret_cast<__m256i*>(out + i);
    const __m256i p0 = _mm256_shuffle_epi8(_mm256_loadu_si256(src), toBgra);
    const __m256i p1 = _mm256_shuffle_epi8(_mm256_loadu_si256(src + 1), toBgra);
    const __m256i opaque = _mm256_cmpeq_epi8(_mm256_and_si256(p0, p1), _mm256_set1_epi8(-1));
    if ((static_cast<unsigned>(_mm256_movemask_epi8(opaque)) & 0x88888888u) == 0x88888888u) {
      _mm256_storeu_si256(dst, p0);
      _mm256_storeu_si256(dst + 1, p1);
    } else {
      _mm256_storeu_si256(dst, ScaleEight(p0));
      _mm256_storeu_si256(dst + 1, ScaleEight(p1));
    }
  }
  return i;
}

#endif

}  // namespace

bool HasAvx2() {
#if defined(__x86_64__)
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return has;
#else
  return false;
#endif
}

void PremultiplyToBgra(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> bgraOut) {
  PremultiplyToBgra(rgba, bgraOut, HasAvx2() ? VectorPath::Avx2 : VectorPath::Sse2);
}

void PremultiplyToBgra(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> bgraOut, VectorPath path) {
  if (rgba.size() != bgraOut.size() || rgba.size() % 4 != 0) {
    throw std::invalid_argument("PremultiplyToBgra: sizes differ or are not whole pixels");
  }
  if (path == VectorPath::Avx2 && !HasAvx2()) throw std::invalid_argument("PremultiplyToBgra: no AVX2 here");
  const std::uint8_t* in = rgba.data();
  std::uint8_t* out = bgraOut.data();
  std::size_t done = 0;
#if defined(__x86_64__)
  if (path == VectorPath::Avx2) done = Avx2Blocks(in, out, rgba.size());
  done += Sse2Blocks(in + done, out + done, rgba.size() - done);
#endif
  ScalarPixels(in, out, done, rgba.size());
}

}  // namespace sljy::core
