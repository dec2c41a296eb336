// Netpbm's arbitrary map (PAM, "P7"), read by hand: grey, grey with alpha, RGB and RGB with
// alpha, 1 or 2 bytes per sample.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes a PAM file held in memory (its first picture). Samples are scaled from 0…maxval to
// 0…255, rounded to nearest; a picture with alpha (depth 2 or 4) is laid over white. The tuple
// type is not needed: the depth says how to read a pixel. Throws EImageLoadError: "invalid PAM
// header", "invalid PAM data: sample above maxval", "truncated PAM data" (checked before
// allocating), or a size error of checkPictureSize.
[[nodiscard]] Platform::TBitmap decodePam(std::span<const std::uint8_t> bytes,
                                          const LoadOptions& options);

}  // namespace tavoli::imageio
