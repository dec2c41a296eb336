// Places in the black matrix where a Data Matrix symbol may stand away from the picture's
// centre: patches dense with colour changes both along the rows and down the columns.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Common/BitMatrix.h"

namespace tavoli::Datamatrix::Internal {

// One patch of busy cells: its centre, the shorter side of its bounding box, the box's width
// and height, in pixels, and the module size its density of colour changes suggests.
struct TSymbolCandidate {
  int x;
  int y;
  int size;
  int width;
  int height;
  float module;
};

// At most maxCount candidates, the largest patch first. The matrix is cut into 8 × 8 cells; a
// cell is busy when at least a few of its pixels differ from their right neighbour and a few
// from the one below (a module grid does both; bars, rules and edges do one). Busy cells that
// touch, diagonals included, form a patch; patches too small, too thin or too sparse for a
// symbol are dropped. The work is a few word operations per 32 pixels and one pass over the
// cells, whatever the picture holds.
//
// With `cutJoined` (the search for every symbol), symbols whose quiet zones are narrower than
// two cells join into one patch, whose centre may lie between them: a patch longer than one and
// a half times its width is also offered cut across its length into near-square pieces, after
// every whole patch, and one longer than a symbol can be only as pieces, instead of dropped.
// In a picture of 4 MP or more it also offers, after those, up to a quarter as many patches of
// 32 × 32 cells (four changes each way), where modules of a dozen pixels and more leave the small
// cells of a symbol without changes; only those whose changes suggest modules of 6 pixels or more.
[[nodiscard]] std::vector<TSymbolCandidate> findSymbolCandidates(const Common::TBitMatrix& image,
                                                                 std::size_t maxCount,
                                                                 bool cutJoined = false);

}  // namespace tavoli::Datamatrix::Internal
