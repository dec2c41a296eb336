// The three finder patterns of one QR symbol, in their corners.
#pragma once

#include <array>

#include "engine/QrCode/Internal/FinderPattern.h"

namespace tavoli::QrCode::Internal {

// A small value; the patterns are shared.
class TFinderPatternInfo final {
 public:
  // Element 0 is the bottom-left pattern, 1 the top-left, 2 the top-right.
  explicit TFinderPatternInfo(const std::array<IFinderPatternPtr, 3>& patternCenters)
      : FbottomLeft(patternCenters[0]), FtopLeft(patternCenters[1]), FtopRight(patternCenters[2]) {}

  [[nodiscard]] const IFinderPatternPtr& bottomLeft() const noexcept { return FbottomLeft; }

  [[nodiscard]] const IFinderPatternPtr& topLeft() const noexcept { return FtopLeft; }

  [[nodiscard]] const IFinderPatternPtr& topRight() const noexcept { return FtopRight; }

 private:
  IFinderPatternPtr FbottomLeft;
  IFinderPatternPtr FtopLeft;
  IFinderPatternPtr FtopRight;
};

}  // namespace tavoli::QrCode::Internal
