// Putting a read made on a turned picture back into the picture's own terms.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/ReadResult.h"

namespace tavoli {

// A point (x, y) of the turned picture in the original one.
using TPointMap = std::function<std::array<float, 2>(float x, float y)>;

// Maps every point of `result` through `toOriginal` (a null point stays null) and adds `degrees`
// (any sign) to its ORIENTATION, 0 when it has none; the sum is kept in [0, 360).
void turnResultBack(TReadResult& result, std::int64_t degrees, const TPointMap& toOriginal);

}  // namespace tavoli
