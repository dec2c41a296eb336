/*
 * Locates a QR symbol in a picture and samples it into a square module grid. Three finder patterns
 * give the module size by pixel runs across their rings, and the distances between them then give
 * the dimension. An alignment pattern, where one is found, refines the fourth corner of the
 * perspective transform that drives the sampling. Measurements that fail travel as NaN or an empty
 * optional and end as a nullptr result. detect() stores the callback that the later alignment
 * search also uses, so it has to be set before that search runs.
 */
#include "engine/QrCode/Internal/Detector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "engine/Common/Detector/MathUtils.h"
#include "engine/Common/GridSampler.h"
#include "engine/QrCode/Internal/AlignmentPatternFinder.h"
#include "engine/QrCode/Internal/FinderPatternFinder.h"
#include "engine/QrCode/Internal/Version.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli::QrCode::Internal {
namespace {

namespace MathUtils = Common::Detector::MathUtils;

// Stands for "no measurement". It survives sums and divisions, so a failed run needs no separate
// flag on its way to the caller.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Division rounded towards minus infinity.
int floorDiv(int numerator, int denominator) noexcept {
  // C++ division truncates towards zero: -7 / 2 gives -3 with a remainder, and as the signs differ
  // the result becomes -4. An exact -8 / 2 stays -4.
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) ? quotient - 1
                                                                                  : quotient;
}

}  // namespace

std::unique_ptr<Common::TDetectorResult> TDetector::detect(const TDecodeHints* hints) {
  const TResultPointCallback* callback = resultPointCallback(hints);
  // Assigned even when the hints carry none, so a callback from an earlier call cannot linger.
  FResultPointCallback = callback != nullptr ? *callback : TResultPointCallback();
  TFinderPatternFinder finder(*FImage, FResultPointCallback);
  const std::optional<TFinderPatternInfo> info = finder.find(hints);
  if (!info) {
    return nullptr;
  }
  return detectFromFinderPatterns(*info);
}

std::unique_ptr<Common::TDetectorResult> TDetector::detectFromFinderPatterns(
    const TFinderPatternInfo& info) {
  const TFinderPattern& topLeft = *info.topLeft();
  const TFinderPattern& topRight = *info.topRight();
  const TFinderPattern& bottomLeft = *info.bottomLeft();

  const float moduleSize = estimateModuleSize(topLeft, topRight, bottomLeft);
  if (!(moduleSize >= 1.0f)) {  // also refuses NaN
    return nullptr;
  }
  const std::optional<int> dimension = estimateDimension(topLeft, topRight, bottomLeft, moduleSize);
  if (!dimension) {
    return nullptr;
  }
  return detectWithDimension(info, moduleSize, *dimension);
}

std::unique_ptr<Common::TDetectorResult> TDetector::detectWithDimension(
    const TFinderPatternInfo& info, float moduleSize, int dimension) {
  const TFinderPattern& topLeft = *info.topLeft();
  const TFinderPattern& topRight = *info.topRight();
  const TFinderPattern& bottomLeft = *info.bottomLeft();
  const TVersion* provisionalVersion = TVersion::getProvisionalVersionForDimension(dimension);
  if (provisionalVersion == nullptr) {
    return nullptr;
  }
  // Finder centres lie 3.5 modules in from the edges, so a dimension of 25 leaves 18 modules
  // between them.
  const int modulesBetweenFPCenters = provisionalVersion->DimensionForVersion() - 7;

  IAlignmentPatternPtr alignmentPattern;
  // Look for the alignment pattern nearest the bottom-right corner, three modules in from
  // where the fourth finder pattern would be.
  if (!provisionalVersion->alignmentPatternCenters().empty()) {
    // Completes the parallelogram: centres (10, 10), (60, 10) and (10, 60) put the fourth corner
    // at (60, 60).
    const float bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
    const float bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
    // Expresses the three modules as a share of the span: with 18 modules the factor is 1 - 3/18,
    // about 0.833. For centres at 10 and 60 the estimate is 51.67, floored to 51.
    const float correctionToTopLeft = 1.0f - 3.0f / static_cast<float>(modulesBetweenFPCenters);
    const std::optional<int> estAlignmentX =
        MathUtils::floorToInt(topLeft.x() + correctionToTopLeft * (bottomRightX - topLeft.x()));
    const std::optional<int> estAlignmentY =
        MathUtils::floorToInt(topLeft.y() + correctionToTopLeft * (bottomRightY - topLeft.y()));
    if (estAlignmentX && estAlignmentY) {
      // Tries windows reaching 4, 8 and then 16 modules each way, so a pattern close to the
      // estimate wins over look-alikes further off. If all three fail the pointer stays null and
      // detection goes on without it.
      for (int i = 4; i <= 16; i <<= 1) {
        alignmentPattern =
            searchAlignmentArea(moduleSize, *estAlignmentX, *estAlignmentY, static_cast<float>(i));
        if (alignmentPattern) {
          break;
        }
      }
    }
  }

  const Common::TPerspectiveTransform transform =
      buildTransform(topLeft, topRight, bottomLeft, dimension, alignmentPattern.get());
  std::optional<Common::TBitMatrix> bits =
      Common::TGridSampler::sampleGrid(*FImage, dimension, dimension, transform);
  if (!bits) {
    return nullptr;
  }
  // The order is fixed: bottom left, top left, top right, then the alignment pattern if there is
  // one.
  std::vector<IResultPointPtr> points{info.bottomLeft(), info.topLeft(), info.topRight()};
  if (alignmentPattern) {
    points.push_back(alignmentPattern);
  }
  return std::make_unique<Common::TDetectorResult>(std::move(*bits), std::move(points));
}

float TDetector::estimateModuleSize(const IResultPoint& topLeft, const IResultPoint& topRight,
                                    const IResultPoint& bottomLeft) const {
  // NaN along either side makes the average NaN, which detectFromFinderPatterns refuses.
  return (moduleSizeAlong(topLeft, topRight) + moduleSizeAlong(topLeft, bottomLeft)) / 2.0f;
}

float TDetector::moduleSizeAlong(const IResultPoint& pattern,
                                 const IResultPoint& otherPattern) const {
  const std::optional<int> x0 = MathUtils::floorToInt(pattern.x());
  const std::optional<int> y0 = MathUtils::floorToInt(pattern.y());
  const std::optional<int> x1 = MathUtils::floorToInt(otherPattern.x());
  const std::optional<int> y1 = MathUtils::floorToInt(otherPattern.y());
  if (!x0 || !y0 || !x1 || !y1) {
    return kNaN;
  }
  const float moduleSizeEst1 = runLengthBothWays(*x0, *y0, *x1, *y1);
  const float moduleSizeEst2 = runLengthBothWays(*x1, *y1, *x0, *y0);
  // One usable end is enough. A single run spans 7 modules, so 21 pixels give a module size of 3;
  // if both ends failed, this returns NaN.
  if (std::isnan(moduleSizeEst1)) {
    return moduleSizeEst2 / 7.0f;
  }
  if (std::isnan(moduleSizeEst2)) {
    return moduleSizeEst1 / 7.0f;
  }
  // Each estimate spans a whole finder pattern, 7 modules, measured from both ends.
  return (moduleSizeEst1 + moduleSizeEst2) / 14.0f;
}

float TDetector::runLengthBothWays(int fromX, int fromY, int toX, int toY) const {
  const int width = FImage->width();
  const int height = FImage->height();
  // A start outside the picture would divide by zero below; no pattern lies there.
  if (fromX < 0 || fromY < 0 || fromX >= width || fromY >= height) {
    return kNaN;
  }
  float result = runLength(fromX, fromY, toX, toY);

  // Now the other way: from the centre away from the other pattern. Where that would leave the
  // picture, the end point is pulled back towards the centre along the same line, so the run
  // keeps the direction it measures (a rotated symbol near the edge otherwise reads its
  // module size across the pattern's diagonal).
  float scale = 1.0f;
  // Mirrors the far point through the start. With fromX 10 and toX 40 it lands at -20, so the
  // scale becomes 10/30 and the end moves to 0; a y difference of 30 then shrinks to 10.
  int otherToX = fromX - (toX - fromX);
  if (otherToX < 0) {
    scale = static_cast<float>(fromX) / static_cast<float>(fromX - otherToX);
    otherToX = 0;
  } else if (otherToX >= width) {
    scale = static_cast<float>(width - 1 - fromX) / static_cast<float>(otherToX - fromX);
    otherToX = width - 1;
  }
  const std::optional<int> scaledY =
      MathUtils::truncateToInt(static_cast<float>(fromY) - static_cast<float>(toY - fromY) * scale);
  if (!scaledY) {
    return kNaN;
  }
  int otherToY = *scaledY;
  // Starts afresh because the x distance already includes the first shortening. If y needs no
  // clipping, the scale stays 1 and otherToX comes out unchanged.
  scale = 1.0f;
  if (otherToY < 0) {
    scale = static_cast<float>(fromY) / static_cast<float>(fromY - otherToY);
    otherToY = 0;
  } else if (otherToY >= height) {
    scale = static_cast<float>(height - 1 - fromY) / static_cast<float>(otherToY - fromY);
    otherToY = height - 1;
  }
  const std::optional<int> scaledX = MathUtils::truncateToInt(
      static_cast<float>(fromX) + static_cast<float>(otherToX - fromX) * scale);
  if (!scaledX) {
    return kNaN;
  }
  otherToX = *scaledX;

  // If either run found no complete pattern, the sum is NaN.
  result += runLength(fromX, fromY, otherToX, otherToY);
  // The start pixel is counted in both runs.
  return result - 1.0f;
}

// Measures from a pattern's centre to the first light pixel beyond its dark ring, or returns NaN
// if the line ends before reaching that ring.
float TDetector::runLength(int fromX, int fromY, int toX, int toY) const {
  // Bresenham's line walk along the major axis.
  const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
  // Swapping the axes lets the loop always advance x by one pixel; realX and realY undo the swap
  // for the pixel lookup.
  if (steep) {
    std::swap(fromX, fromY);
    std::swap(toX, toY);
  }
  const int dx = std::abs(toX - fromX);
  const int dy = std::abs(toY - fromY);
  // Starting at minus half of dx centres the minor steps. With dx 10 and dy 4 the error runs -5,
  // -1, 3, so y moves after the second pixel and the error drops to -7.
  int error = floorDiv(-dx, 2);
  const int xstep = fromX < toX ? 1 : -1;
  const int ystep = fromY < toY ? 1 : -1;

  // Dark centre, then the light ring (state 1), then the dark ring (state 2).
  int state = 0;
  // One past the end, so that the end pixel itself is examined.
  const int xLimit = toX + xstep;
  for (int x = fromX, y = fromY; x != xLimit; x += xstep) {
    const int realX = steep ? y : x;
    const int realY = steep ? x : y;
    // True when the colour changes: a light pixel in states 0 and 2, a dark one in state 1. The
    // change seen in state 2 is the outer edge of the pattern.
    if ((state == 1) == FImage->getBit(realX, realY)) {
      if (state == 2) {
        return MathUtils::distance(x, y, fromX, fromY);
      }
      ++state;
    }
    error += dy;
    if (error > 0) {
      if (y == toY) {
        break;
      }
      y += ystep;
      error -= dx;
    }
  }
  // Ran to the end point inside the dark ring: count up to just past the end.
  if (state == 2) {
    return MathUtils::distance(toX + xstep, toY, fromX, fromY);
  }
  // The line ended in the centre or the light ring, so there is no full width to report.
  return kNaN;
}

std::optional<int> TDetector::estimateDimension(const IResultPoint& topLeft,
                                                const IResultPoint& topRight,
                                                const IResultPoint& bottomLeft,
                                                float moduleSize) noexcept {
  // Gives the modules between two centres. The division relies on the caller having refused module
  // sizes below 1.
  const std::optional<int> tltrCentersDimension =
      MathUtils::roundTiesToEven(TResultPointHelpers::distance(topLeft, topRight) / moduleSize);
  const std::optional<int> tlblCentersDimension =
      MathUtils::roundTiesToEven(TResultPointHelpers::distance(topLeft, bottomLeft) / moduleSize);
  if (!tltrCentersDimension || !tlblCentersDimension) {
    return std::nullopt;
  }
  // Halving by an arithmetic shift, in 64 bits so the sum cannot overflow.
  const long long sum = static_cast<long long>(*tltrCentersDimension) + *tlblCentersDimension;
  // The 7 adds the 3.5 modules outside each centre: counts of 14 and 15 sum to 29, halve to 14 and
  // give 21.
  const long long estimate = (sum >> 1) + 7;
  // The upper bound leaves room for the increment below, and the lower one keeps the cast and the
  // decrement in range.
  if (estimate > std::numeric_limits<int>::max() - 1 || estimate < -1000) {
    return std::nullopt;
  }
  int dimension = static_cast<int>(estimate);
  // QR dimensions are 17 plus 4 times the version, so they leave remainder 1 when divided by 4. An
  // estimate of 24 or 26 is taken as 25, while 23 is two off either way and stays.
  switch (dimension & 0x03) {
    case 0:
      ++dimension;
      break;
    case 2:
      --dimension;
      break;
    default:
      // ≡ 1 is right; ≡ 3 is left for the version lookup to refuse.
      break;
  }
  return dimension;
}

Common::TPerspectiveTransform TDetector::buildTransform(
    const IResultPoint& topLeft, const IResultPoint& topRight, const IResultPoint& bottomLeft,
    int dimension, const IResultPoint* alignmentPattern) noexcept {
  // The far finder centres in module coordinates: 21.5 for a dimension of 25.
  const float dimMinusThree = static_cast<float>(dimension) - 3.5f;
  float bottomRightX = 0.0f;
  float bottomRightY = 0.0f;
  float sourceBottomRightX = 0.0f;
  float sourceBottomRightY = 0.0f;
  if (alignmentPattern != nullptr) {
    bottomRightX = alignmentPattern->x();
    bottomRightY = alignmentPattern->y();
    // The alignment centre lies three modules further in, at 18.5 for a dimension of 25.
    sourceBottomRightX = dimMinusThree - 3.0f;
    sourceBottomRightY = sourceBottomRightX;
  } else {
    // Without an alignment pattern, the fourth corner of the parallelogram.
    bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
    bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
    sourceBottomRightX = dimMinusThree;
    sourceBottomRightY = dimMinusThree;
  }
  // Maps module coordinates to picture coordinates. Both corner lists must run top left, top
  // right, bottom right, bottom left, or the grid would be twisted.
  return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5f, 3.5f, dimMinusThree, 3.5f, sourceBottomRightX, sourceBottomRightY, 3.5f, dimMinusThree,
      topLeft.x(), topLeft.y(), topRight.x(), topRight.y(), bottomRightX, bottomRightY,
      bottomLeft.x(), bottomLeft.y());
}

IAlignmentPatternPtr TDetector::searchAlignmentArea(float overallEstModuleSize, int estAlignmentX,
                                                    int estAlignmentY, float allowanceFactor) {
  // The window's reach in pixels: a factor of 4 with modules of 3.2 pixels gives 12.
  const std::optional<int> allowance =
      MathUtils::floorToInt(allowanceFactor * overallEstModuleSize);
  if (!allowance) {
    return nullptr;
  }
  const long long width = FImage->width();
  const long long height = FImage->height();
  // Clipped to the picture, in 64 bits so that adding the allowance to a far-off estimate cannot
  // overflow.
  const long long left = std::max(0LL, static_cast<long long>(estAlignmentX) - *allowance);
  const long long right = std::min(width - 1, static_cast<long long>(estAlignmentX) + *allowance);
  // Also catches a window wholly left or right of the picture, where the difference is negative.
  if (static_cast<float>(right - left) < overallEstModuleSize * 3.0f) {
    return nullptr;
  }
  const long long top = std::max(0LL, static_cast<long long>(estAlignmentY) - *allowance);
  const long long bottom = std::min(height - 1, static_cast<long long>(estAlignmentY) + *allowance);
  // Happens when the estimate lies so far above or below the picture that no row is left.
  if (bottom < top) {
    return nullptr;
  }
  TAlignmentPatternFinder alignmentFinder(
      *FImage, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
      static_cast<int>(bottom - top), overallEstModuleSize, FResultPointCallback);
  return alignmentFinder.find();
}

}  // namespace tavoli::QrCode::Internal
