// Scales a premultiplied 32-bit picture between the artwork's scales and the screen's.
#pragma once

#include <cstdint>
#include <span>

namespace sljy::core {

// Resamples top-down 4-byte pixels (premultiplied, so colour and alpha blend alike) from
// sourceWidth x sourceHeight into the target's size with a tent filter as wide as the step:
// an area average when shrinking, linear between pixels when growing. Throws
// std::invalid_argument when a span's size does not match its dimensions.
void ResamplePremultiplied(std::span<const std::uint8_t> source, int sourceWidth, int sourceHeight,
                           std::span<std::uint8_t> target, int targetWidth, int targetHeight);

}  // namespace sljy::core
