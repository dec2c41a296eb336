// Which way round a fitted outline lies and which ECC 200 size it holds, judged by how well the
// picture shows the solid and the alternating borders of each.
#pragma once

#include <array>
#include <vector>

#include "engine/Datamatrix/Internal/EdgeFitter.h"
#include "engine/Datamatrix/Internal/OutlineVector.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"

namespace tavoli::Datamatrix::Internal {

// One reading of an outline: its corners in the symbol's own frame, its size, and the share of
// its border modules the picture shows wrongly.
struct TSizedOutline {
  TOutlineCorners corners;
  int columns;
  int rows;
  double mismatch;
};

// Of the four ways the solid L can lie on the outer corners `outer` (clockwise on the screen)
// and the ECC 200 sizes whose modules fit the edges' lengths (1.5 pixels or more, no more than
// 2.2 times as long one way as the other, as a strong slant makes them), those whose border
// disagrees with the black matrix in at most a fifth of its modules, the best first (ties in turn,
// then size order). A size's check stops once its border has gone wrong past that share, as
// module-like texture without the L does within a few dozen modules.
[[nodiscard]] std::vector<TSizedOutline> chooseSizes(const TEdgeFitter& fitter,
                                                     const std::array<TVec, 4>& outer);

}  // namespace tavoli::Datamatrix::Internal
