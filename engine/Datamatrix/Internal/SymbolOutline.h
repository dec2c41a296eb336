// A second reading of a located Data Matrix symbol: its four outer edges fitted to the black
// matrix, and its size chosen by how well the picture shows the finder and timing borders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/PerspectiveTransform.h"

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

// Module coordinates of a columns × rows symbol, (0, 0) at its outer top-left corner and
// (columns, rows) at its outer bottom-right, to the picture.
[[nodiscard]] Common::TPerspectiveTransform modulesToPicture(const TOutlineCorners& corners,
                                                             int columns, int rows);

// Calls visit(column, row, dark) once for each module of the border of a columns × rows ECC 200
// symbol, `dark` being its colour: the left column and the bottom row are solid, the top row
// and the right column alternate, starting dark at the top-left and at the bottom-right.
template <typename Visit>
void forEachBorderModule(int columns, int rows, Visit&& visit) {
  for (int column = 0; column < columns; ++column) {
    visit(column, 0, column % 2 == 0);
    visit(column, rows - 1, true);
  }
  for (int row = 1; row < rows - 1; ++row) {
    visit(0, row, true);
    visit(columns - 1, row, (rows - 1 - row) % 2 == 0);
  }
}

// One sampled grid and the outer corners it was sampled between.
struct TOutlinedGrid {
  Common::TBitMatrix bits;
  TOutlineCorners corners;
};

// How the edges are looked for: walking in from outside, for rough corners up to a module or so
// off; or walking out from half a module inside, for rough corners within half a module (the
// solid L's), which keeps clear of a dark scene a module or less beyond the symbol.
// LFromInside: the first two edges (an L's, from its end to its corner and on to its other
// end) from inside, the others from outside.
enum class TEdgeSearch : std::uint8_t { FromOutside, FromInside, LFromInside };

// Starting from four rough corners in order around the symbol (either way round, up to a
// module or so off), fits a straight line to each outer edge: along each edge, the first dark
// pixel met walking inwards from just outside once the walk has crossed light (the scene may be
// dark beyond a narrow quiet zone), the outermost of those kept, since the light modules of a
// timing edge lie a module further in. The edges' crossings are the symbol's outer corners,
// exact under rotation and perspective. Of the four ways the solid L can lie and the ECC 200
// sizes that fit the edges' lengths, those whose solid and alternating borders the grid
// reproduces best are sampled, at most maxGrids of them, the best first. Empty when an
// edge cannot be fitted.
// Searched from inside (an L's outline), when the colour changes along the rough edges that hold
// for a module's least width tell a clearly larger module than every change does (a rough edge
// on the hull of a slanted solid side flickers at each step of its staircase), the edges are
// fitted once more with that module and up to maxGrids of its grids follow.
[[nodiscard]] std::vector<TOutlinedGrid> outlinedGrids(
    const Common::TBitMatrix& image, const std::array<TOutlinePoint, 4>& rough,
    std::size_t maxGrids, TEdgeSearch search = TEdgeSearch::FromOutside);

}  // namespace tavoli::Datamatrix::Internal
