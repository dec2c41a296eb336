// A symbol's rough corners from its dark blob: for a symbol the corner search cannot box in
// light (a tilted label in a busy scene), its modules joined into one shape and the shape's
// convex hull cut down to four corners.
#pragma once

#include <array>
#include <optional>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"

namespace tavoli::Datamatrix::Internal {

// Four rough corners, in order around it, of the dark blob within the window (left, top) …
// (right, bottom) that covers most of the window's middle once dark pixels up to 2 · gap apart
// are joined: the blob's convex hull reduced to its largest inscribed quadrilateral. For a
// symbol whose modules the gap joins into one blob, these are its corners to within the gap,
// whatever its rotation. nullopt when the window holds no dark pixel, is larger than 2 MP, or
// the blob is too thin. Costs a few passes over the window's pixels; its buffers are its own.
[[nodiscard]] std::optional<std::array<TOutlinePoint, 4>> blobQuadrilateral(
    const Common::TBitMatrix& image, int left, int top, int right, int bottom, int gap);

}  // namespace tavoli::Datamatrix::Internal
