// Shared handles to QR alignment patterns and the helper that makes them.
#pragma once

#include <memory>

#include "engine/QrCode/Internal/AlignmentPatternImplementation.h"

namespace tavoli::QrCode::Internal {

// The alignment-pattern interface, held by std::shared_ptr (see TAlignmentPattern).
using IAlignmentPattern = TAlignmentPattern;
using IAlignmentPatternPtr = std::shared_ptr<TAlignmentPattern>;

namespace TAlignmentPatternHelpers {

[[nodiscard]] IAlignmentPatternPtr CreateAlignmentPattern(float posX, float posY,
                                                          float estimatedModuleSize);

}  // namespace TAlignmentPatternHelpers

}  // namespace tavoli::QrCode::Internal
