// A second reading of a located Data Matrix symbol: its four outer edges fitted to the black
// matrix, and its size chosen by how well the picture shows the finder and timing borders.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/Common/BitMatrix.h"

namespace tavoli::Datamatrix::Internal {

struct TOutlinePoint {
  float x;
  float y;
};

// Corners of a symbol in the picture, in the symbol's own frame: the solid finder edges run
// from top-left down to bottom-left and on to bottom-right; the timing edges meet at top-right.
struct TOutlineCorners {
  TOutlinePoint topLeft;
  TOutlinePoint bottomLeft;
  TOutlinePoint bottomRight;
  TOutlinePoint topRight;
};

// One sampled grid and the outer corners it was sampled between.
struct TOutlinedGrid {
  Common::TBitMatrix bits;
  TOutlineCorners corners;
};

// Starting from rough corners (as the white-rectangle detector and the L-shape test give them,
// up to a module or so off), fits a straight line to each outer edge: along each edge, the
// first dark pixel met walking inwards from just outside, the outermost of those kept, since
// the light modules of a timing edge lie a module further in. The edges' crossings are the
// symbol's outer corners, exact under rotation and perspective. Of the ECC 200 sizes that fit
// the edges' lengths, those whose solid and alternating borders the grid reproduces best are
// sampled, at most maxGrids of them, the best first. Empty when an edge cannot be fitted.
[[nodiscard]] std::vector<TOutlinedGrid> outlinedGrids(const Common::TBitMatrix& image,
                                                       const TOutlineCorners& rough,
                                                       std::size_t maxGrids);

}  // namespace tavoli::Datamatrix::Internal
