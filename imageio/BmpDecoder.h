// Windows and OS/2 bitmap files, read by hand: uncompressed 1, 4, 8, 16, 24 and 32 bits per
// pixel, with bit-field masks and alpha.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes a BMP file held in memory, bottom-up or top-down. Alpha (a 32-bit file's fourth byte,
// or an alpha bit mask) is laid over white, except when every pixel's alpha is zero: writers
// that do not use the byte leave it zero, and such a picture is meant opaque. Palette indices
// beyond the palette are black. Throws EImageLoadError: "truncated BMP data", "invalid BMP
// header", "unsupported BMP ..." for RLE, embedded JPEG/PNG and other layouts, or a size error
// of checkPictureSize, all before the picture is allocated.
[[nodiscard]] Platform::TBitmap decodeBmp(std::span<const std::uint8_t> bytes,
                                          const LoadOptions& options);

}  // namespace tavoli::imageio
