/*
 * Refuses an out-of-range picture size before requesting any memory for its pixels.
 */
#include "engine/Platform/Bitmap.h"

#include <stdexcept>

#include "engine/Platform/HugePages.h"

namespace tavoli::Platform {

TBitmap::TBitmap(int width, int height) : FWidth(width), FHeight(height) {
  if (!pictureSizeAcceptable(width, height, kMaxPictureSide * kMaxPictureSide)) {
    throw std::length_error("Picture size out of range");
  }
  // Multiplying as std::size_t matters: 3 × 32767 × 32767 is 3221028867, past a 32-bit int.
  FPixels = largeVector<std::uint8_t>(std::size_t{3} * static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
}

}  // namespace tavoli::Platform
