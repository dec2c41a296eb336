// GIF pictures through giflib: the first frame, plain or interlaced, transparency laid over
// white.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes the first frame of a GIF file held in memory onto its logical screen: the picture has
// the screen's size, the frame is clipped to it, and screen pixels the frame does not cover take
// the background colour (the global colour table's background entry when there is one, else
// white). A colour index beyond the frame's colour table also takes the background colour; the
// transparent index becomes white. Throws EImageLoadError: "truncated GIF data",
// "invalid GIF data: <giflib's message>", "GIF data holds no picture", "GIF picture has no
// colour table", or a size error of checkPictureSize (for the screen, and for a frame larger
// than the limits) before anything is allocated.
[[nodiscard]] Platform::TBitmap decodeGif(std::span<const std::uint8_t> bytes,
                                          const LoadOptions& options);

}  // namespace tavoli::imageio
