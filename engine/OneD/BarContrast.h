// Whether a window turned along a patch's way shows printed bars at all: the cheap test that
// spares the linear readers a patch of sensor noise or a lone edge.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/LuminanceSource.h"
#include "engine/Scan/ReadAreas.h"

namespace tavoli::OneD {

// True when some row band of `grey` (turned so that bars would stand upright) crosses a run of
// bars: inside the middle three fifths of the row, three rows averaged (noise falls, upright bars
// stay) swing at least kMinBarContrast grey levels from their 10th to their 90th percentile and
// cross the middle level, with a hysteresis of a quarter of that swing, at least kMinBarCrossings
// times.
//
// Sensor noise on a plain surface crosses often but swings a few levels; an object's edge or a
// line swings far but crosses once or twice; even a faint or blurred symbol of the fewest bars
// does both. Reads three rows in eight through getRow (a turned window turns only those) and
// costs a few operations a pixel of them.
[[nodiscard]] bool showsPrintedBars(const TLuminanceSource& grey);

// Writes `count` greys of row y, from x = `from` on, to `out`.
using TRowPartReader = std::function<void(int y, int from, int count, std::uint8_t* out)>;

// The same for a `width` × `height` window read through `rowPart`, which is asked only for the
// pixels the test looks at (a window turned on the fly turns no more than those), leaving out
// what lies inside `read` (symbols read already, whose bars would otherwise pass for the
// window's).
[[nodiscard]] bool showsPrintedBars(int width, int height, const TRowPartReader& rowPart,
                                    const Scan::TReadAreas& read);

inline constexpr int kMinBarContrast = 8;
inline constexpr int kMinBarCrossings = 6;

}  // namespace tavoli::OneD
