// Searches a small area of the black matrix for a QR alignment pattern.
#pragma once

#include <array>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/QrCode/Internal/AlignmentPattern.h"
#include "engine/ResultPoint.h"

namespace tavoli::QrCode::Internal {

// One finder per search area. Reads the matrix (which must outlive it); candidates and scratch
// counts are members, so a finder is not thread-safe but separate finders share nothing.
class TAlignmentPatternFinder final {
 public:
  // The area is startX ≤ x < startX + width, startY ≤ y < startY + height.
  // REQUIRES: the area lies inside the image.
  TAlignmentPatternFinder(const Common::TBitMatrix& image, int startX, int startY, int width,
                          int height, float moduleSize, TResultPointCallback resultPointCallback);

  TAlignmentPatternFinder(const TAlignmentPatternFinder&) = delete;
  TAlignmentPatternFinder& operator=(const TAlignmentPatternFinder&) = delete;

  // Visits rows from the middle of the area outwards for light, dark, light runs of one module
  // each, confirmed down the column. Returns the first pattern seen twice; failing that, the
  // first one seen once; nullptr when there was none.
  [[nodiscard]] IAlignmentPatternPtr find();

 private:
  using TStateCount = std::array<int, 3>;

  [[nodiscard]] bool isAlignmentRatio(const TStateCount& stateCount) const noexcept;
  [[nodiscard]] static float centerFromRunEnd(const TStateCount& stateCount, int end) noexcept;
  [[nodiscard]] float verifyVertical(int startI, int centerJ, int maxCount,
                                     int originalStateCountTotal);
  [[nodiscard]] IAlignmentPatternPtr confirmCandidate(const TStateCount& stateCount, int i, int j);

  const Common::TBitMatrix* image;
  std::vector<IAlignmentPatternPtr> possibleCenters;
  int startX;
  int startY;
  int width;
  int height;
  float moduleSize;
  TStateCount crossCheckStateCount{};
  TResultPointCallback resultPointCallback;
};

}  // namespace tavoli::QrCode::Internal
