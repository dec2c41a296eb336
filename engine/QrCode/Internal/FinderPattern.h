// Shared handles to QR finder patterns and the helpers that make and order them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/QrCode/Internal/FinderPatternImplementation.h"

namespace tavoli::QrCode::Internal {

// The finder-pattern interface, held by std::shared_ptr (see TFinderPattern for why it is one
// class).
using IFinderPattern = TFinderPattern;
using IFinderPatternPtr = std::shared_ptr<TFinderPattern>;

namespace TFinderPatternHelpers {

[[nodiscard]] IFinderPatternPtr CreateFinderPattern(float posX, float posY,
                                                    float estimatedModuleSize,
                                                    std::int32_t count = 1);

// Puts three patterns in the order bottom-left, top-left (the corner opposite the longest
// side), top-right.
void orderBestPatterns(std::array<IFinderPatternPtr, 3>& patterns);

}  // namespace TFinderPatternHelpers

}  // namespace tavoli::QrCode::Internal
