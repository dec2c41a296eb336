/*
 * Decides whether two sightings belong to the same pattern and averages them into a new one.
 */
#include "engine/QrCode/Internal/AlignmentPatternImplementation.h"

#include <cmath>

namespace tavoli::QrCode::Internal {

bool TAlignmentPattern::approximatelyEquals(float moduleSize, float i, float j) const noexcept {
  if (std::abs(i - y()) <= moduleSize && std::abs(j - x()) <= moduleSize) {
    // The position was judged by the new sighting's module size, but the size is judged by the
    // stored one: with 4 stored, a new size of 8 still matches.
    const float moduleSizeDiff = std::abs(moduleSize - estimatedModuleSize);
    return moduleSizeDiff <= 1.0f || moduleSizeDiff <= estimatedModuleSize;
  }
  return false;
}

std::shared_ptr<TAlignmentPattern> TAlignmentPattern::combineWith(float i, float j,
                                                                  float newModuleSize) const {
  // This pattern stays unchanged; j pairs with x and i with y.
  const float combinedX = (x() + j) / 2.0f;
  const float combinedY = (y() + i) / 2.0f;
  const float combinedModuleSize = (estimatedModuleSize + newModuleSize) / 2.0f;
  return std::make_shared<TAlignmentPattern>(combinedX, combinedY, combinedModuleSize);
}

}  // namespace tavoli::QrCode::Internal
