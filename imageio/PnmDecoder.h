// Netpbm pictures, read by hand: P1 to P6, plain and raw, maxval up to 65535.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes a PBM, PGM or PPM file held in memory (the first picture of a file that holds
// several). Samples are scaled from 0…maxval to 0…255, rounded to nearest; in PBM 1 is black.
// Throws EImageLoadError: "invalid PNM header", "invalid PNM data: ...", "truncated PNM data"
// (also when the file is too short for its declared size, checked before allocating), or a size
// error of checkPictureSize.
[[nodiscard]] Platform::TBitmap decodePnm(std::span<const std::uint8_t> bytes,
                                          const LoadOptions& options);

}  // namespace tavoli::imageio
