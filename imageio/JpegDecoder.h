// JPEG pictures through libjpeg-turbo: baseline, progressive, greyscale, RGB, CMYK and YCCK,
// turned upright by their Exif orientation.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes a JPEG file held in memory. Throws EImageLoadError with "truncated JPEG data" when
// the data ends before its end-of-image marker (libjpeg itself would only warn and fill the
// missing rows with grey, which could pass for a picture), "invalid JPEG data: <libjpeg's
// message>" for other errors, and the size errors of checkPictureSize before any pixel memory
// is allocated. Other libjpeg warnings (a corrupt entropy segment, say) are dropped: the
// picture may still read.
[[nodiscard]] Platform::TBitmap decodeJpeg(std::span<const std::uint8_t> bytes,
                                           const LoadOptions& options);

}  // namespace tavoli::imageio
