/*
 * Decides whether a new sighting belongs to an already found finder pattern and, if so, folds it
 * in as a count-weighted average.
 */
#include "engine/QrCode/Internal/FinderPatternImplementation.h"

#include <cmath>

namespace tavoli::QrCode::Internal {

bool TFinderPattern::approximatelyEquals(float moduleSize, float i, float j) const noexcept {
  if (std::abs(i - y()) <= moduleSize && std::abs(j - x()) <= moduleSize) {
    const float moduleSizeDiff = std::abs(moduleSize - FestimatedModuleSize);
    // The one-pixel allowance matters only for stored sizes below 1; a stored 3 accepts 5.5, as
    // 2.5 <= 3.
    return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FestimatedModuleSize;
  }
  return false;
}

std::shared_ptr<TFinderPattern> TFinderPattern::combineWith(float i, float j,
                                                            float newModuleSize) const {
  const std::int32_t combinedCount = Fcount + 1;
  // Weighting by the old count keeps every sighting equal: x 10 seen three times plus 14 gives 44
  // / 4 = 11.
  const auto n = static_cast<float>(Fcount);
  const auto total = static_cast<float>(combinedCount);
  const float combinedX = (n * x() + j) / total;
  const float combinedY = (n * y() + i) / total;
  const float combinedModuleSize = (n * FestimatedModuleSize + newModuleSize) / total;
  return std::make_shared<TFinderPattern>(combinedX, combinedY, combinedModuleSize, combinedCount);
}

}  // namespace tavoli::QrCode::Internal
