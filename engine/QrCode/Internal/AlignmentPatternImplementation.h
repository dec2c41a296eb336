// A sighting of a QR alignment pattern's centre.
#pragma once

#include <memory>

#include "engine/ResultPointImplementation.h"

namespace tavoli::QrCode::Internal {

// A result point with the module size it was measured at. As with finder patterns, the
// interface and its only implementation are one class, shared through std::shared_ptr.
class TAlignmentPattern final : public TResultPoint {
 public:
  TAlignmentPattern(float posX, float posY, float moduleSize)
      : TResultPoint(posX, posY), estimatedModuleSize(moduleSize) {}

  [[nodiscard]] float moduleSize() const noexcept { return estimatedModuleSize; }

  // True when (j, i) lies within `moduleSize` of this centre on both axes and the module sizes
  // are alike.
  [[nodiscard]] bool approximatelyEquals(float moduleSize, float i, float j) const noexcept;

  // The plain mean of this pattern and a new sighting at (j, i).
  [[nodiscard]] std::shared_ptr<TAlignmentPattern> combineWith(float i, float j,
                                                               float newModuleSize) const;

 private:
  float estimatedModuleSize;
};

}  // namespace tavoli::QrCode::Internal
