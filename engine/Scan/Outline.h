// Plane geometry of symbol outlines shared by the scan's stages.
#pragma once

#include <vector>

#include "tavoli/Barcode.h"

namespace tavoli::Scan {

// Whether (x, y) lies inside `outline` (a simple quadrilateral, either winding).
[[nodiscard]] bool insideOutline(const Quadrilateral& outline, float x, float y) noexcept;

// The mean of the four corners.
[[nodiscard]] Point outlineCentre(const Quadrilateral& outline) noexcept;

// `q` grown outwards along the symbol's own axes: `along` pixels at each end of its top edge's
// direction, `across` pixels above and below. Corners are in order around the outline, the
// first the symbol's own top-left.
[[nodiscard]] Quadrilateral grownOutline(const Quadrilateral& q, float along,
                                         float across) noexcept;

// Whether two outlines are sightings of one spot: the centre of either lies inside the other
// grown by a small margin. Repeated sightings of a symbol (other rows of a linear symbol, another
// pass) pass; neighbours, even touching ones, do not.
[[nodiscard]] bool sameSpot(const Quadrilateral& a, const Quadrilateral& b) noexcept;

// The angle of the top edge (first corner to second), clockwise from the picture's x axis, in
// whole degrees 0–359.
[[nodiscard]] int outlineOrientation(const Quadrilateral& outline) noexcept;

// The smallest upright rectangle holding an outline.
struct TBox {
  float left;
  float top;
  float right;
  float bottom;
};

[[nodiscard]] TBox outlineBox(const Quadrilateral& outline) noexcept;

// The smallest upright rectangle holding every outline, as a quadrilateral from its top-left.
// REQUIRES: `outlines` is not empty.
[[nodiscard]] Quadrilateral boundingOutline(const std::vector<Quadrilateral>& outlines);

}  // namespace tavoli::Scan
