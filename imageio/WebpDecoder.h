// WebP pictures through libwebp (lossy and lossless, with or without alpha).
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes a still WebP picture held in memory; transparent pixels are laid over white. Throws
// EImageLoadError: "invalid WebP data", "truncated WebP data", "animated WebP is not
// supported", or a size error of checkPictureSize (checked before decoding).
[[nodiscard]] Platform::TBitmap decodeWebp(std::span<const std::uint8_t> bytes,
                                           const LoadOptions& options);

}  // namespace tavoli::imageio
