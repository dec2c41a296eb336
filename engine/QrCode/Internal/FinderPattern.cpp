/*
 * Creates finder patterns under shared ownership and leaves the ordering of three to the
 * result-point helper, which rearranges the handles in the caller's own array.
 */
#include "engine/QrCode/Internal/FinderPattern.h"

namespace tavoli::QrCode::Internal::TFinderPatternHelpers {

IFinderPatternPtr CreateFinderPattern(float posX, float posY, float estimatedModuleSize,
                                      std::int32_t count) {
  return std::make_shared<TFinderPattern>(posX, posY, estimatedModuleSize, count);
}

void orderBestPatterns(std::array<IFinderPatternPtr, 3>& patterns) {
  TResultPointHelpers::orderBestPatterns(patterns);
}

}  // namespace tavoli::QrCode::Internal::TFinderPatternHelpers
