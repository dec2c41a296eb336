/*
 * Scans the rows of a search area for a light, dark, light triple that fits the expected module
 * size, then checks the same spot down the column. The row scan hands each fitting triple to
 * confirmCandidate, which gets the vertical centre from verifyVertical and compares the point with
 * the candidates kept so far. A match with an earlier candidate ends the search with the mean of
 * the two; a new point is only remembered. Runs are counted in pixels, and -1 stands for a failed
 * column check.
 */
#include "engine/QrCode/Internal/AlignmentPatternFinder.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/Common/Detector/MathUtils.h"

namespace tavoli::QrCode::Internal {

TAlignmentPatternFinder::TAlignmentPatternFinder(const Common::TBitMatrix& picture, int left,
                                                 int top, int areaWidth, int areaHeight,
                                                 float expectedModuleSize,
                                                 TResultPointCallback callback)
    : image(&picture),
      startX(left),
      startY(top),
      width(areaWidth),
      height(areaHeight),
      moduleSize(expectedModuleSize),
      resultPointCallback(std::move(callback)) {
  possibleCenters.reserve(5);
}

IAlignmentPatternPtr TAlignmentPatternFinder::find() {
  const int maxJ = startX + width;
  const int middleI = startY + (height / 2);
  TStateCount stateCount{};
  for (int iGen = 0; iGen < height; ++iGen) {
    // Rows from the middle outwards: middle, middle − 1, middle + 1, middle − 2, …
    const int offset = (iGen + 1) / 2;
    // With startY 10 and height 5 the middle is 12 and the rows run 12, 11, 13, 10, 14, so none
    // leaves the area.
    const int i = middleI + ((iGen & 1) == 0 ? offset : -offset);
    stateCount.fill(0);
    int j = startX;
    // Skip the light pixels before the first dark run; the ratio then fails until a shift.
    while (j < maxJ && !image->getBit(j, i)) {
      ++j;
    }
    int currentState = 0;
    while (j < maxJ) {
      if (image->getBit(j, i)) {
        if (currentState == 1) {
          ++stateCount[1];
        } else if (currentState == 2) {
          if (isAlignmentRatio(stateCount)) {
            if (IAlignmentPatternPtr confirmed = confirmCandidate(stateCount, i, j)) {
              return confirmed;
            }
          }
          // The light run that closed this triple may open the next one, so it becomes the first
          // run and the current dark pixel starts the new middle run.
          stateCount[0] = stateCount[2];
          stateCount[1] = 1;
          stateCount[2] = 0;
          currentState = 1;
        } else {
          currentState = 1;
          ++stateCount[1];
        }
      } else {
        if (currentState == 1) {
          currentState = 2;
        }
        ++stateCount[static_cast<std::size_t>(currentState)];
      }
      ++j;
    }
    // No dark pixel closes a light run that reaches the area's edge, so that triple is tested here
    // with maxJ as its end.
    if (isAlignmentRatio(stateCount)) {
      if (IAlignmentPatternPtr confirmed = confirmCandidate(stateCount, i, maxJ)) {
        return confirmed;
      }
    }
  }
  if (!possibleCenters.empty()) {
    return possibleCenters.front();
  }
  return nullptr;
}

bool TAlignmentPatternFinder::isAlignmentRatio(const TStateCount& stateCount) const noexcept {
  // Each run must miss the module size by less than half of it: at size 4, counts 3 to 5 pass
  // while 2 and 6 fail.
  const float maxVariance = moduleSize / 2.0f;
  for (const int count : stateCount) {
    if (std::abs(moduleSize - static_cast<float>(count)) >= maxVariance) {
      return false;
    }
  }
  return true;
}

float TAlignmentPatternFinder::centerFromRunEnd(const TStateCount& stateCount, int end) noexcept {
  // The end is one past the last run. With runs 4, 4, 4 and end 20, the dark run covers 12 to 15
  // and its centre is 16 - 2 = 14.
  return static_cast<float>(end - stateCount[2]) - static_cast<float>(stateCount[1]) / 2.0f;
}

// Counts the dark run upwards from startI and the light run above it, then the rest of the dark
// run and the light run below. A run longer than maxCount, or a dark run that reaches the image's
// edge, gives -1.
float TAlignmentPatternFinder::verifyVertical(int startI, int centerJ, int maxCount,
                                              int originalStateCountTotal) {
  const int maxI = image->height();
  TStateCount& stateCount = crossCheckStateCount;
  stateCount.fill(0);
  int i = startI;
  while (i >= 0 && image->getBit(centerJ, i) && stateCount[1] <= maxCount) {
    ++stateCount[1];
    --i;
  }
  if (i < 0 || stateCount[1] > maxCount) {
    return -1.0f;
  }
  while (i >= 0 && !image->getBit(centerJ, i) && stateCount[0] <= maxCount) {
    ++stateCount[0];
    --i;
  }
  if (stateCount[0] > maxCount) {
    return -1.0f;
  }
  i = startI + 1;
  while (i < maxI && image->getBit(centerJ, i) && stateCount[1] <= maxCount) {
    ++stateCount[1];
    ++i;
  }
  if (i == maxI || stateCount[1] > maxCount) {
    return -1.0f;
  }
  while (i < maxI && !image->getBit(centerJ, i) && stateCount[2] <= maxCount) {
    ++stateCount[2];
    ++i;
  }
  if (stateCount[2] > maxCount) {
    return -1.0f;
  }
  const int stateCountTotal = stateCount[0] + stateCount[1] + stateCount[2];
  // Rejects a column total that is 40% or more away from the row's: against 12, a total of 16
  // passes and 17 fails.
  if (5 * std::abs(stateCountTotal - originalStateCountTotal) >= 2 * originalStateCountTotal) {
    return -1.0f;
  }
  return isAlignmentRatio(stateCount) ? centerFromRunEnd(stateCount, i) : -1.0f;
}

IAlignmentPatternPtr TAlignmentPatternFinder::confirmCandidate(const TStateCount& stateCount, int i,
                                                               int j) {
  const int stateCountTotal = stateCount[0] + stateCount[1] + stateCount[2];
  const float centerJ = centerFromRunEnd(stateCount, j);
  const std::optional<int> column = Common::Detector::MathUtils::floorToInt(centerJ);
  if (!column || centerJ == -1.0f) {
    return nullptr;
  }
  const float centerI = verifyVertical(i, *column, 2 * stateCount[1], stateCountTotal);
  if (centerI == -1.0f) {
    return nullptr;
  }
  const float estimatedModuleSize = static_cast<float>(stateCountTotal) / 3.0f;
  for (const IAlignmentPatternPtr& center : possibleCenters) {
    if (center->approximatelyEquals(estimatedModuleSize, centerI, centerJ)) {
      return center->combineWith(centerI, centerJ, estimatedModuleSize);
    }
  }
  // Creation takes x before y, whereas the comparison and the mean above take the row first.
  IAlignmentPatternPtr point =
      TAlignmentPatternHelpers::CreateAlignmentPattern(centerJ, centerI, estimatedModuleSize);
  possibleCenters.push_back(point);
  if (resultPointCallback) {
    resultPointCallback(point);
  }
  return nullptr;
}

}  // namespace tavoli::QrCode::Internal
