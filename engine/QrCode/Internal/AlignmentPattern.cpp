/*
 * Creates an alignment pattern under shared ownership, passing the position on with x before y.
 */
#include "engine/QrCode/Internal/AlignmentPattern.h"

namespace tavoli::QrCode::Internal::TAlignmentPatternHelpers {

IAlignmentPatternPtr CreateAlignmentPattern(float posX, float posY, float estimatedModuleSize) {
  return std::make_shared<TAlignmentPattern>(posX, posY, estimatedModuleSize);
}

}  // namespace tavoli::QrCode::Internal::TAlignmentPatternHelpers
