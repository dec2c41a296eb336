// Convex hulls of pixel shapes cut down to quadrilaterals: how a dark shape's rough corners are
// found whatever its rotation.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/Datamatrix/Internal/OutlineVector.h"

namespace tavoli::Datamatrix::Internal {

// Andrew's monotone chain; the hull counter-clockwise in x-right, y-up terms, no repeated or
// collinear points.
[[nodiscard]] std::vector<TVec> convexHull(std::vector<TVec> points);

// Drops the hull vertices that bend it least (a pixel staircase along a straight edge) until
// none is worth keeping or at most 64 remain; largestQuadrilateral is cubic in their number.
[[nodiscard]] std::vector<TVec> simplifyHull(std::vector<TVec> hull);

// The quadrilateral of largest area with its corners among the hull's, in hull order: for each
// diagonal, the farthest point on either side. Too thin a hull (under 32 square pixels) has none.
[[nodiscard]] std::optional<std::array<TVec, 4>> largestQuadrilateral(
    const std::vector<TVec>& hull);

}  // namespace tavoli::Datamatrix::Internal
