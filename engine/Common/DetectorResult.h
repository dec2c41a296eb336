// What a two-dimensional detector hands its reader: the sampled module grid and the reference
// points it was located by.
#pragma once

#include <utility>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/ResultPoint.h"

namespace tavoli::Common {

// Owns the grid (a move-only value); the points are shared with whoever else holds them. The
// reader may change the grid in place while decoding it (the QR decoder unmasks and transposes).
class TDetectorResult final {
 public:
  TDetectorResult(TBitMatrix bits, std::vector<IResultPointPtr> points)
      : Fbits(std::move(bits)), Fpoints(std::move(points)) {}

  [[nodiscard]] TBitMatrix& bits() noexcept { return Fbits; }

  [[nodiscard]] const TBitMatrix& bits() const noexcept { return Fbits; }

  // In the order the detector gives them.
  [[nodiscard]] const std::vector<IResultPointPtr>& points() const noexcept { return Fpoints; }

 private:
  TBitMatrix Fbits;
  std::vector<IResultPointPtr> Fpoints;
};

}  // namespace tavoli::Common
