// Size checks that every decoder makes before it allocates, and the one rule for laying a
// translucent pixel over white.
#pragma once

#include <cstdint>

#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Throws EImageLoadError unless a picture of width × height may be allocated under `options`:
// both sides at least 1 and at most Platform::kMaxPictureSide, and at most options.maxPixels
// pixels. Any 64-bit sizes may be asked about (decoders pass what a header declares).
void checkPictureSize(std::int64_t width, std::int64_t height, const LoadOptions& options);

// A checked picture of width × height, black. REQUIRES: checkPictureSize(width, height) passed.
[[nodiscard]] Platform::TBitmap makeBitmap(std::int64_t width, std::int64_t height);

// Sample `value` at opacity `alpha` (0 transparent, 255 opaque) seen over white, rounded to the
// nearest integer.
[[nodiscard]] constexpr std::uint8_t overWhite(std::uint8_t value, std::uint8_t alpha) noexcept {
  const std::uint32_t mixed = std::uint32_t{value} * alpha + 255u * (255u - alpha);
  return static_cast<std::uint8_t>((mixed + 127u) / 255u);
}

}  // namespace tavoli::imageio
