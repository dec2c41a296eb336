// The symbol sides worth trying for three finder patterns seen in a photo.
//
// Takes the detector (for its run-length module sizes), the three finder centres and the
// averaged module size; returns up to kMaxDimensions sides in modules, each ≡ 1 (mod 4) and
// between 21 and 177, most likely first. Costs four run-length walks between the patterns;
// allocates nothing.
#pragma once

#include <array>
#include <cstddef>

#include "engine/QrCode/Internal/Detector.h"
#include "engine/ResultPoint.h"

namespace tavoli::QrCode::Internal {

struct TGridDimensions {
  static constexpr std::size_t kMaxDimensions = 7;
  std::array<int, kMaxDimensions> sides{};
  std::size_t count = 0;
};

// The detector's own estimate first; then each arm's estimate on its own, which differ from
// the mean when perspective shrinks one arm's modules more than the other's; then the versions
// either side of the estimate, where the print's bleed or the blur throws the module size off
// by a few percent, enough on a large symbol to miss its side by four modules.
[[nodiscard]] TGridDimensions gridDimensions(const TDetector& detector, const IResultPoint& topLeft,
                                             const IResultPoint& topRight,
                                             const IResultPoint& bottomLeft, float moduleSize);

}  // namespace tavoli::QrCode::Internal
