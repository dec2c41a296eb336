// Reading a picture turned by an angle: the turned greyscale, and results put back into the
// original picture's terms.
#pragma once

#include <cstdint>

#include "engine/LuminanceSource.h"
#include "engine/PictureTurn.h"
#include "engine/ReadResult.h"

namespace tavoli {

// The greyscale of `source` turned as `turn` says, on a white canvas; nullptr when the canvas
// (up to twice the picture) would break the picture limits (sides, `maxPixels`).
[[nodiscard]] TLuminanceSourcePtr turnedLuminances(const TLuminanceSource& source,
                                                   const TPictureTurn& turn,
                                                   std::int64_t maxPixels);

// Maps the result's points from the canvas of `turn` (the picture turned counter-clockwise by
// `degrees`) back into the original picture, and lowers its ORIENTATION by the turn, rounded to
// whole degrees, so that it says how the symbol lies in the original picture.
void mapTurnedResult(const TPictureTurn& turn, double degrees, TReadResult& result);

}  // namespace tavoli
