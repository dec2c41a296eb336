// A drawn picture handed to a reader the way a scan hands it over: greyscale bytes, a luminance
// source and the hybrid binarizer, so that tests exercise the real pipeline.
#pragma once

#include <memory>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"

namespace tavoli::test {

// The bitmap a reader sees of `picture` (dark pixels black; light on dark when `inverted`).
[[nodiscard]] std::unique_ptr<TBinaryBitmap> binaryPicture(const Common::TBitMatrix& picture,
                                                           bool inverted = false);

}  // namespace tavoli::test
