// The parts of a picture whose symbols one scan has already read.
#pragma once

#include <utility>
#include <vector>

#include "tavoli/Barcode.h"

namespace tavoli::Scan {

// Outlines of the symbols read so far, each grown by a margin so that the edges a reader did not
// sample (a linear symbol's bars above and below the rows it read) are covered too. Readers skip
// what starts inside an area: a symbol is not looked for again once read. A value; one per scan.
class TReadAreas {
 public:
  // Adds `outline` (corners in order around a convex quadrilateral, the first the symbol's own
  // top-left) grown outwards along the symbol's axes: `along` pixels at either end, `across`
  // pixels above and below. An outline with a corner that is not a finite number is ignored.
  void add(const Quadrilateral& outline, float along = 0.0f, float across = 0.0f);

  [[nodiscard]] bool empty() const noexcept { return FAreas.empty(); }

  [[nodiscard]] const std::vector<Quadrilateral>& areas() const noexcept { return FAreas; }

  // Whether (x, y) lies inside any area.
  [[nodiscard]] bool contains(float x, float y) const noexcept;

  // The spans [first, last] of pixel row `y` (pixel centres at y + 0.5) that lie inside an area,
  // clipped to [0, width), unsorted and possibly overlapping. Clears `spans` first.
  void rowSpans(int y, int width, std::vector<std::pair<int, int>>& spans) const;

 private:
  std::vector<Quadrilateral> FAreas;
};

}  // namespace tavoli::Scan
