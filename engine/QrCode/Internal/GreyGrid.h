// Samples a QR symbol's modules from the greyscale picture instead of the black matrix, for
// photos whose blur, glare or shading leave the matrix's 8-pixel blocks unsure of thin modules.
//
// Takes the luminances (row after row), the map from module coordinates to the picture (as
// TDetector::buildTransform makes it) and the side in modules; returns the modules, dark where
// a module's grey lies below the midpoint of the darkest and lightest modules around it, or
// nullopt when a module centre falls more than a pixel outside the picture or the map is
// degenerate. Costs five bilinear samples per module and a pass over a 9 × 9-module window per
// module; allocates the result and a table of module greys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/PerspectiveTransform.h"

namespace tavoli::QrCode::Internal {

struct TGreyPlane {
  std::span<const std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

[[nodiscard]] std::optional<Common::TBitMatrix> sampleGreyGrid(
    const TGreyPlane& grey, const Common::TPerspectiveTransform& transform, int dimension);

}  // namespace tavoli::QrCode::Internal
