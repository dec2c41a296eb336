// A located symbol's modules placed by its timing edges rather than spread evenly between its
// corners: a label on a curved case, or a lens's distortion, crowds the modules towards one side
// while the four corners still lie right.
#pragma once

#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"

namespace tavoli::Datamatrix::Internal {

// Where the boundaries between modules lie along one timing edge, in the even grid's module
// units: boundaries[k] is where the k-th boundary (k = 0 … count, 0 and count the outer edges)
// was met. nullopt when fewer than two thirds of the inner boundaries show a change of colour
// within half a module of where the ones before them lead.
[[nodiscard]] std::optional<std::vector<float>> timingBoundaries(const Common::TBitMatrix& image,
                                                                 const TOutlineCorners& corners,
                                                                 int columns, int rows,
                                                                 bool alongColumns);

// The columns × rows grid sampled from `image` between the corners, each module's centre moved
// as the top timing edge shows for its column and the right one for its row; nullopt when
// either edge does not show its boundaries, or they lie where the even grid puts them (the
// plain sampling has read that grid already).
[[nodiscard]] std::optional<Common::TBitMatrix> sampleTimingGrid(const Common::TBitMatrix& image,
                                                                 const TOutlineCorners& corners,
                                                                 int columns, int rows);

}  // namespace tavoli::Datamatrix::Internal
