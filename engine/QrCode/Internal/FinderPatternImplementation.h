// A confirmed sighting of a QR finder pattern's centre.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ResultPointImplementation.h"

namespace tavoli::QrCode::Internal {

// A result point with the number of sightings merged into it and their average module size.
// The finder-pattern interface and its only implementation are one class: nothing else
// implements it, and held by std::shared_ptr it still converts to an IResultPointPtr for
// results and callbacks. Immutable apart from `count`; merging makes a new pattern.
class TFinderPattern final : public TResultPoint {
 public:
  TFinderPattern(float posX, float posY, float estimatedModuleSize, std::int32_t count = 1)
      : TResultPoint(posX, posY), Fcount(count), FestimatedModuleSize(estimatedModuleSize) {}

  [[nodiscard]] std::int32_t count() const noexcept { return Fcount; }

  void setCount(std::int32_t value) noexcept { Fcount = value; }

  [[nodiscard]] float estimatedModuleSize() const noexcept { return FestimatedModuleSize; }

  // True when (j, i) lies within `moduleSize` of this centre on both axes and the module sizes
  // are alike (differing by at most 1 pixel or by at most this pattern's size).
  [[nodiscard]] bool approximatelyEquals(float moduleSize, float i, float j) const noexcept;

  // The running average of this pattern and a new sighting at (j, i), with count + 1.
  [[nodiscard]] std::shared_ptr<TFinderPattern> combineWith(float i, float j,
                                                            float newModuleSize) const;

 private:
  std::int32_t Fcount;
  float FestimatedModuleSize;
};

}  // namespace tavoli::QrCode::Internal
