// Where a picture holds bars, and which way they run: the places a linear symbol printed at a
// slope can be read along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::OneD {

// A patch of parallel bars.
struct TBarRegion {
  // The direction across the bars (the way a row must run to read them), in degrees from the
  // picture's x axis towards its y axis, 0 <= degrees < 180.
  double degrees = 0.0;
  // The patch, as a rectangle along and across that direction, in picture pixels.
  Quadrilateral outline{};
  // How many cells of kBarCell pixels it covers: a measure of its size.
  int cells = 0;
};

inline constexpr int kBarCell = 16;

// The difference of two ways in degrees, as lines (modulo 180).
[[nodiscard]] double wayDifference(double a, double b) noexcept;

// Finds the patches of `matrix` where bars run. The picture is cut into cells of kBarCell
// pixels (and blocks of 2 × 2 and 4 × 4 cells, for wider bars); a cell holds bars when its
// colour changes, counted on every other row along four directions (across, down and the two
// diagonals), are many along one way and few along another — the way parallel stripes change
// and text, noise and lone edges do not. Neighbouring cells whose bars run the same way (within
// a few degrees) form one patch; patches of a single cell are dropped, and at most kMaxRegions
// of the largest are returned, largest first.
//
// Costs four word operations per 32 pixels of every other row, and a few bytes per cell.
[[nodiscard]] std::vector<TBarRegion> findBarRegions(const Common::TBitMatrix& matrix);

inline constexpr std::size_t kMaxRegions = 64;

// The way across the bars of `region` measured on the greyscale (`width` × `height` bytes, row
// after row): the mean direction of the brightness gradient inside it, in degrees as
// TBarRegion::degrees. The colour-change counts that find a patch tell its way only to within
// about 20 degrees at ragged, blurred edges; the gradient tells it to a degree or two. Returns
// the region's own way when the patch holds no gradient. Costs one look at every other pixel of
// every other row of the patch.
[[nodiscard]] double gradientWay(std::span<const std::uint8_t> grey, int width, int height,
                                 const TBarRegion& region);

}  // namespace tavoli::OneD
