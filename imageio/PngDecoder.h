// PNG pictures through libpng: every colour type and bit depth, palettes with transparency,
// 16-bit samples and Adam7 interlacing. Transparency is laid over white.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes a PNG file held in memory. The size in the header is checked before libpng runs, and
// a file too short to hold that many pixels even at deflate's best ratio is refused as
// truncated without allocating them. Throws EImageLoadError: "truncated PNG data", "invalid PNG
// data: <libpng's message>" or a size error of checkPictureSize. Warnings are dropped.
[[nodiscard]] Platform::TBitmap decodePng(std::span<const std::uint8_t> bytes,
                                          const LoadOptions& options);

}  // namespace tavoli::imageio
