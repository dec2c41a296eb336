// Samples a large QR symbol through every one of its alignment patterns, for a photo where
// the single perspective map of the corners drifts off the modules in the middle: paper that
// bows or curls, a lens's distortion, a bottle's curve.
//
// Takes the black matrix, the corner map the detector found (module coordinates to the
// picture, as TDetector::buildTransform makes it), the side in modules and the module size;
// returns the sampled modules, or nullopt for a version without a grid of alignment patterns
// (below 7), a degenerate map or a grid that leaves the picture. Costs one small area search per
// alignment pattern (at most 46) and one sample per module; allocates the result and a table of
// the pattern positions.
#pragma once

#include <optional>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/PerspectiveTransform.h"

namespace tavoli::QrCode::Internal {

// Each alignment pattern is looked for where the corner map puts it, moved by what its
// already found neighbours towards the top-left were off by, so a steady bend is followed
// across the symbol; one that is not found keeps that prediction. Every cell between four
// neighbouring patterns (or finder-pattern corners) gets its own perspective map, and the rows
// and columns outside the outermost patterns use the nearest cell's.
[[nodiscard]] std::optional<Common::TBitMatrix> sampleAlignmentGrid(
    const Common::TBitMatrix& image, const Common::TPerspectiveTransform& corners, int dimension,
    float moduleSize);

}  // namespace tavoli::QrCode::Internal
