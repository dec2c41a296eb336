#include "engine/QrCode/Internal/GridDimensions.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavoli::QrCode::Internal {
namespace {

constexpr int kMinSide = 21;
constexpr int kMaxSide = 177;

// The nearest side ≡ 1 (mod 4) to `modules`, or nullopt outside the sizes a symbol has.
std::optional<int> nearestSide(float modules) noexcept {
  if (!(modules >= static_cast<float>(kMinSide - 2) &&
        modules < static_cast<float>(kMaxSide + 2))) {  // also refuses NaN
    return std::nullopt;
  }
  const int side = 4 * static_cast<int>(std::lround((modules - 1.0f) / 4.0f)) + 1;
  return std::clamp(side, kMinSide, kMaxSide);
}

void add(TGridDimensions& dimensions, std::optional<int> side) noexcept {
  if (!side || *side < kMinSide || *side > kMaxSide ||
      dimensions.count == TGridDimensions::kMaxDimensions) {
    return;
  }
  const auto end = dimensions.sides.begin() + static_cast<std::ptrdiff_t>(dimensions.count);
  if (std::find(dimensions.sides.begin(), end, *side) == end) {
    dimensions.sides[dimensions.count++] = *side;
  }
}

// The side implied by one arm: its length over the modules measured along it, plus the seven
// modules between the centres and the symbol's edges.
std::optional<int> armSide(const TDetector& detector, const IResultPoint& from,
                           const IResultPoint& to) {
  const float moduleSize = detector.moduleSizeAlong(from, to);
  if (!(moduleSize >= 1.0f)) {
    return std::nullopt;
  }
  return nearestSide(TResultPointHelpers::distance(from, to) / moduleSize + 7.0f);
}

}  // namespace

TGridDimensions gridDimensions(const TDetector& detector, const IResultPoint& topLeft,
                               const IResultPoint& topRight, const IResultPoint& bottomLeft,
                               float moduleSize) {
  TGridDimensions dimensions;
  const std::optional<int> estimate =
      TDetector::estimateDimension(topLeft, topRight, bottomLeft, moduleSize);
  if (!estimate) {
    return dimensions;
  }
  add(dimensions, estimate);
  add(dimensions, armSide(detector, topLeft, topRight));
  add(dimensions, armSide(detector, topLeft, bottomLeft));
  for (const int step : {4, -4, 8, -8}) {
    add(dimensions, *estimate + step);
  }
  return dimensions;
}

}  // namespace tavoli::QrCode::Internal
