// The backdrop's pixels for UpdateLayeredWindow: a 32-bit DIB wants B, G, R, A with the colour
// premultiplied by alpha.
#pragma once

#include <cstdint>
#include <span>

namespace sljy::core {

// Writes each RGBA pixel as B, G, R, A with every colour c replaced by (c * a + 127) / 255.
// Throws std::invalid_argument unless both spans have the same size, a multiple of 4; they may be
// the same buffer.
void PremultiplyToBgra(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> bgraOut);

// The vector code the call above picks: AVX2 where the processor has it, SSE2 (every x86-64) otherwise.
// Naming one lets the tests check each; AVX2 on a processor without it throws std::invalid_argument.
enum class VectorPath { Sse2, Avx2 };
bool HasAvx2();
void PremultiplyToBgra(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> bgraOut, VectorPath path);

}  // namespace sljy::core
