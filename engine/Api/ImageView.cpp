/*
 * Checks a caller's picture description once, at construction, and keeps only a pointer to the
 * pixels, which are not copied.
 */
#include "tavoli/ImageView.h"

#include <stdexcept>

namespace tavoli {

ImageView::ImageView(const std::uint8_t* pixels, int width, int height, PixelFormat format,
                     std::ptrdiff_t rowStride)
    : FPixels(pixels), FWidth(width), FHeight(height), FFormat(format), FRowStride(rowStride) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument("Width and height must not be negative.");
  }
  // Widened before multiplying, so a large width does not overflow int.
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * bytesPerPixel(format);
  if (FRowStride == 0) {
    FRowStride = rowBytes;
  }
  // A negative stride fails here too, as rowBytes is at least 0.
  if (FRowStride < rowBytes) {
    throw std::invalid_argument("The row stride is smaller than a row of pixels.");
  }
  if (pixels == nullptr && width > 0 && height > 0) {
    throw std::invalid_argument("The pixels of a picture that is not empty are missing.");
  }
}

}  // namespace tavoli
