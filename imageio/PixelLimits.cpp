/*
 * Decides whether a picture's declared size may be allocated, and allocates it. The check works on
 * 64-bit sizes and must come first, because makeBitmap narrows them to int unchecked.
 */
#include "imageio/PixelLimits.h"

#include <string>

namespace tavoli::imageio {

namespace {

std::string describe(std::int64_t width, std::int64_t height) {
  return "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

void checkPictureSize(std::int64_t width, std::int64_t height, const LoadOptions& options) {
  if (width <= 0 || height <= 0) {
    throw EImageLoadError(describe(width, height) + " is empty");
  }
  // Each side is checked first so that the product below cannot overflow.
  if (width > Platform::kMaxPictureSide || height > Platform::kMaxPictureSide) {
    // Dividing avoids overflow and picks the message: with maxPixels 100000000 and an overlong
    // width of 1000000, height 50 allows 2000000, so the side is blamed; height 200 allows 500000,
    // so the pixel count is.
    if (width <= options.maxPixels / height) {
      throw EImageLoadError(describe(width, height) + " exceeds the limit of " +
                            std::to_string(Platform::kMaxPictureSide) + " pixels per side");
    }
  } else if (Platform::pictureSizeAcceptable(width, height, options.maxPixels)) {
    return;
  }
  throw EImageLoadError(describe(width, height) + " exceeds the limit of " +
                        std::to_string(options.maxPixels) + " pixels");
}

Platform::TBitmap makeBitmap(std::int64_t width, std::int64_t height) {
  return Platform::TBitmap(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace tavoli::imageio
