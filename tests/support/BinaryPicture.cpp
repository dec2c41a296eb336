/*
 * Builds the chain from the inside out: pixels become grey bytes, then a luminance source, a
 * binarizer and the bitmap.
 */
#include "tests/support/BinaryPicture.h"

#include <cstdint>
#include <vector>

#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::test {

std::unique_ptr<TBinaryBitmap> binaryPicture(const Common::TBitMatrix& picture, bool inverted) {
  const std::vector<std::uint8_t> gray = toGray(picture, inverted);
  // Gray8 means one byte per pixel, the layout toGray has to deliver.
  auto source = std::make_shared<TRGBLuminanceSource>(gray, picture.width(), picture.height(),
                                                      TBitmapFormat::Gray8);
  return std::make_unique<TBinaryBitmap>(std::make_unique<THybridBinarizer>(std::move(source)));
}

}  // namespace tavoli::test
