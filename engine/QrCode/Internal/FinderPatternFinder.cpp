#include "engine/QrCode/Internal/FinderPatternFinder.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <utility>

#include "engine/Common/BitRuns.h"
#include "engine/Common/Detector/MathUtils.h"

namespace tavoli::QrCode::Internal {
namespace {

using Common::Detector::MathUtils::floorToInt;

// The largest symbol side, in modules, that the default row step allows for: rows are sampled
// about 3/4 of a module apart for a 97-module symbol filling the picture height.
constexpr int kMaxModules = 97;
// A candidate seen at least this often counts as confirmed.
constexpr int kCenterQuorum = 2;

int sum(const TFinderPatternFinder::TStateCount& stateCount) noexcept {
  return stateCount[0] + stateCount[1] + stateCount[2] + stateCount[3] + stateCount[4];
}

void shiftCountsByTwo(TFinderPatternFinder::TStateCount& stateCount) noexcept {
  stateCount[0] = stateCount[2];
  stateCount[1] = stateCount[3];
  stateCount[2] = stateCount[4];
  stateCount[3] = 1;
  stateCount[4] = 0;
}

}  // namespace

TFinderPatternFinder::TFinderPatternFinder(const Common::TBitMatrix& image,
                                           TResultPointCallback resultPointCallback)
    : FImage(&image), FresultPointCallback(std::move(resultPointCallback)) {}

std::optional<TFinderPatternInfo> TFinderPatternFinder::find(const TDecodeHints* hints) {
  const bool tryHarder = hints != nullptr && hints->contains(TDecodeHintType::TRY_HARDER);
  // Sample about 3 rows per 4 modules of the largest symbol the picture height allows.
  int iSkip = (3 * FImage->height()) / (4 * kMaxModules);
  if (iSkip < 3 || tryHarder) {
    iSkip = 3;
  }
  scanRows(iSkip, false);

  std::optional<std::array<IFinderPatternPtr, 3>> patternInfo = pickBestThree();
  if (!patternInfo) {
    return std::nullopt;
  }
  TFinderPatternHelpers::orderBestPatterns(*patternInfo);
  return TFinderPatternInfo(*patternInfo);
}

const std::vector<IFinderPatternPtr>& TFinderPatternFinder::findAll(int rowStep,
                                                                    std::size_t maxCenters,
                                                                    bool foreshortened) {
  FMaxCenters = maxCenters;
  FForeshortened = foreshortened;
  scanRows(std::max(rowStep, 1), true);
  return FPossibleCenters;
}

void TFinderPatternFinder::scanRows(int iSkip, bool wholePicture) {
  const int maxI = FImage->height();
  const int maxJ = FImage->width();
  const int rowSize = FImage->rowSize();
  const std::span<const std::uint32_t> words = FImage->bits();
  bool done = false;
  TStateCount stateCount{};
  for (int i = iSkip - 1; i < maxI && !done; i += iSkip) {
    const std::span<const std::uint32_t> row =
        words.subspan(static_cast<std::size_t>(i) * static_cast<std::size_t>(rowSize),
                      static_cast<std::size_t>(rowSize));
    stateCount.fill(0);
    int currentState = 0;
    int j = 0;
    while (j < maxJ) {
      // Only a run's first pixel can change the state; the rest of the run lengthens the state's
      // count, so the scan goes a run at a time.
      const bool isDark = Common::bitAt(row, j);
      if (isDark) {
        if ((currentState & 1) == 1) {
          ++currentState;
        }
      } else if (currentState == 4) {
        if (!fitsRatio(stateCount)) {
          shiftCountsByTwo(stateCount);
          currentState = 3;
          // The run is counted whole below, this pixel included.
          stateCount[3] = 0;
          continue;
        }
        if (!confirmCandidate(stateCount, i, j)) {
          // Look again at this light pixel as the second light run of a later pattern.
          shiftCountsByTwo(stateCount);
          currentState = 3;
          continue;
        }
        if (!wholePicture) {
          iSkip = 2;
          if (FhasSkipped) {
            done = centersAgree();
          } else {
            const int rowSkip = rowSkipEstimate();
            if (rowSkip > stateCount[2]) {
              // Jump to where the other patterns are expected; the row ends here.
              i += rowSkip - stateCount[2] - 2;
              j = maxJ - 1;
            }
          }
        }
        stateCount.fill(0);
        currentState = 0;
        ++j;
        continue;
      } else if ((currentState & 1) == 0) {
        ++currentState;
      }
      const int length = Common::runLengthFrom(row, j, maxJ);
      stateCount[static_cast<std::size_t>(currentState)] += length;
      j += length;
    }
    if (fitsRatio(stateCount) && confirmCandidate(stateCount, i, maxJ) && !wholePicture) {
      iSkip = stateCount[0];
      if (FhasSkipped) {
        done = centersAgree();
      }
    }
  }
}

namespace {

// Whether five runs are 1:1:3:1:1 within ringVariance(module) for each ring and
// centreVariance(module) for the centre, the module in 1/256 pixels.
template <typename Ring, typename Centre>
bool withinFinderRatio(const TFinderPatternFinder::TStateCount& stateCount, Ring ringVariance,
                       Centre centreVariance) noexcept {
  for (const int count : stateCount) {
    if (count == 0) {
      return false;
    }
  }
  int total = 0;
  for (const int count : stateCount) {
    total += count;
  }
  if (total < 7) {
    return false;
  }
  const int moduleSize = (total << 8) / 7;
  const int ring = ringVariance(moduleSize);
  const int centre = centreVariance(moduleSize);
  return std::abs(moduleSize - (stateCount[0] << 8)) < ring &&
         std::abs(moduleSize - (stateCount[1] << 8)) < ring &&
         std::abs(3 * moduleSize - (stateCount[2] << 8)) < centre &&
         std::abs(moduleSize - (stateCount[3] << 8)) < ring &&
         std::abs(moduleSize - (stateCount[4] << 8)) < ring;
}

}  // namespace

bool TFinderPatternFinder::isFinderRatio(const TStateCount& stateCount) noexcept {
  // Half a module for each ring, three times that for the centre.
  return withinFinderRatio(
      stateCount, [](int module) { return module / 2; },
      [](int module) { return 3 * (module / 2); });
}

bool TFinderPatternFinder::fitsRatio(const TStateCount& stateCount) const noexcept {
  // Blur and ink spread move a module's worth between the rings and the centre: each run
  // within three quarters of a module, the centre within two modules of its three.
  if (!FForeshortened) {
    return isFinderRatio(stateCount);
  }
  return withinFinderRatio(
      stateCount, [](int module) { return 3 * module / 4; }, [](int module) { return 2 * module; });
}

float TFinderPatternFinder::centerFromRunEnd(const TStateCount& stateCount, int end) noexcept {
  return static_cast<float>(end - stateCount[4] - stateCount[3]) -
         static_cast<float>(stateCount[2]) / 2.0f;
}

TFinderPatternFinder::TStateCount& TFinderPatternFinder::clearedCrossCheckStateCount() noexcept {
  FCrossCheckStateCount.fill(0);
  return FCrossCheckStateCount;
}

float TFinderPatternFinder::crossCheck(int startX, int startY, int dx, int dy, int maxCount,
                                       int originalStateCountTotal, int toleranceFifths) {
  assert(dx * dx + dy * dy == 1 && dx >= 0 && dy >= 0);
  const bool vertical = dy != 0;
  // The coordinate along the walk and the one it keeps.
  const int start = dx * startX + dy * startY;
  const int across = dy * startX + dx * startY;
  const int end = vertical ? FImage->height() : FImage->width();
  // A foreshortened pattern may be three times as tall as it is wide.
  const bool foreshortened = vertical && FForeshortened;
  if (foreshortened) {
    maxCount *= 3;
  }
  const auto darkAt = [&](int along) {
    return vertical ? dark(across, along) : dark(along, across);
  };
  TStateCount& stateCount = clearedCrossCheckStateCount();
  int k = start;
  while (k >= 0 && darkAt(k)) {
    ++stateCount[2];
    --k;
  }
  if (k < 0) {
    return -1.0f;
  }
  while (k >= 0 && !darkAt(k) && stateCount[1] <= maxCount) {
    ++stateCount[1];
    --k;
  }
  if (k < 0 || stateCount[1] > maxCount) {
    return -1.0f;
  }
  while (k >= 0 && darkAt(k) && stateCount[0] <= maxCount) {
    ++stateCount[0];
    --k;
  }
  if (stateCount[0] > maxCount) {
    return -1.0f;
  }
  k = start + 1;
  while (k < end && darkAt(k)) {
    ++stateCount[2];
    ++k;
  }
  if (k == end) {
    return -1.0f;
  }
  while (k < end && !darkAt(k) && stateCount[3] < maxCount) {
    ++stateCount[3];
    ++k;
  }
  if (k == end || stateCount[3] >= maxCount) {
    return -1.0f;
  }
  while (k < end && darkAt(k) && stateCount[4] < maxCount) {
    ++stateCount[4];
    ++k;
  }
  if (stateCount[4] >= maxCount) {
    return -1.0f;
  }
  // A run far longer or shorter than the row's is not the same pattern.
  const int stateCountTotal = sum(stateCount);
  if (foreshortened ? 3 * stateCountTotal < originalStateCountTotal ||
                          stateCountTotal > 3 * originalStateCountTotal
                    : 5 * std::abs(stateCountTotal - originalStateCountTotal) >=
                          toleranceFifths * originalStateCountTotal) {
    return -1.0f;
  }
  if (vertical) {
    FVerticalTotal = stateCountTotal;
  }
  return fitsRatio(stateCount) ? centerFromRunEnd(stateCount, k) : -1.0f;
}

bool TFinderPatternFinder::verifyDiagonal(int startI, int centerJ, int maxCount,
                                          int originalStateCountTotal) {
  const int maxI = FImage->height();
  const int maxJ = FImage->width();
  TStateCount& stateCount = clearedCrossCheckStateCount();
  int k = 0;
  const auto upLeftInside = [&] {
    return startI >= k && centerJ >= k;
  };
  while (upLeftInside() && dark(centerJ - k, startI - k)) {
    ++stateCount[2];
    ++k;
  }
  if (!upLeftInside()) {
    return false;
  }
  while (upLeftInside() && !dark(centerJ - k, startI - k) && stateCount[1] <= maxCount) {
    ++stateCount[1];
    ++k;
  }
  if (!upLeftInside() || stateCount[1] > maxCount) {
    return false;
  }
  while (upLeftInside() && dark(centerJ - k, startI - k) && stateCount[0] <= maxCount) {
    ++stateCount[0];
    ++k;
  }
  if (stateCount[0] > maxCount) {
    return false;
  }
  k = 1;
  const auto downRightInside = [&] {
    return startI + k < maxI && centerJ + k < maxJ;
  };
  while (downRightInside() && dark(centerJ + k, startI + k)) {
    ++stateCount[2];
    ++k;
  }
  if (!downRightInside()) {
    return false;
  }
  while (downRightInside() && !dark(centerJ + k, startI + k) && stateCount[3] < maxCount) {
    ++stateCount[3];
    ++k;
  }
  if (!downRightInside() || stateCount[3] >= maxCount) {
    return false;
  }
  while (downRightInside() && dark(centerJ + k, startI + k) && stateCount[4] < maxCount) {
    ++stateCount[4];
    ++k;
  }
  if (stateCount[4] >= maxCount) {
    return false;
  }
  const int stateCountTotal = sum(stateCount);
  return std::abs(stateCountTotal - originalStateCountTotal) < 2 * originalStateCountTotal &&
         fitsRatio(stateCount);
}

bool TFinderPatternFinder::confirmCandidate(const TStateCount& stateCount, int i, int j) {
  const int stateCountTotal = sum(stateCount);
  const int maxCount = stateCount[2];
  float centerJ = centerFromRunEnd(stateCount, j);
  const std::optional<int> column = floorToInt(centerJ);
  if (!column || centerJ == -1.0f) {
    return false;
  }
  // The column may differ from the row by 40 %, the second row (through the centre found) by
  // only 20 %: the column crosses the pattern where the row detector saw it, perhaps off centre.
  const float centerI = crossCheck(*column, i, 0, 1, maxCount, stateCountTotal, 2);
  const std::optional<int> row = floorToInt(centerI);
  if (centerI == -1.0f || !row) {
    return false;
  }
  centerJ = crossCheck(*column, *row, 1, 0, maxCount, stateCountTotal, 1);
  const std::optional<int> confirmedColumn = floorToInt(centerJ);
  if (centerJ == -1.0f || !confirmedColumn) {
    return false;
  }
  if (!verifyDiagonal(*row, *confirmedColumn, maxCount, stateCountTotal)) {
    return false;
  }
  const float estimatedModuleSize =
      FForeshortened ? static_cast<float>(stateCountTotal + FVerticalTotal) / 14.0f
                     : static_cast<float>(stateCountTotal) / 7.0f;
  for (IFinderPatternPtr& center : FPossibleCenters) {
    if (center->approximatelyEquals(estimatedModuleSize, centerI, centerJ)) {
      center = center->combineWith(centerI, centerJ, estimatedModuleSize);
      return true;
    }
  }
  if (FPossibleCenters.size() >= FMaxCenters) {
    // Full: a picture of noise must not grow the list (nor the merge search above) without end.
    return true;
  }
  IFinderPatternPtr point =
      TFinderPatternHelpers::CreateFinderPattern(centerJ, centerI, estimatedModuleSize);
  FPossibleCenters.push_back(point);
  if (FresultPointCallback) {
    FresultPointCallback(point);
  }
  return true;
}

int TFinderPatternFinder::rowSkipEstimate() {
  if (FPossibleCenters.size() <= 1) {
    return 0;
  }
  const TFinderPattern* firstConfirmedCenter = nullptr;
  for (const IFinderPatternPtr& center : FPossibleCenters) {
    if (center->count() < kCenterQuorum) {
      continue;
    }
    if (firstConfirmedCenter == nullptr) {
      firstConfirmedCenter = center.get();
      continue;
    }
    // Two confirmed centres: the third lies about as far down as these two lie apart across,
    // so the rows in between can be skipped (they are both in one row of the symbol, or in
    // one column, or the symbol is rotated and the estimate is smaller).
    FhasSkipped = true;
    const float difference = std::abs(firstConfirmedCenter->x() - center->x()) -
                             std::abs(firstConfirmedCenter->y() - center->y());
    const std::optional<int> floored = floorToInt(difference);
    return floored ? *floored / 2 : 0;
  }
  return 0;
}

bool TFinderPatternFinder::centersAgree() const {
  int confirmedCount = 0;
  float totalModuleSize = 0.0f;
  for (const IFinderPatternPtr& pattern : FPossibleCenters) {
    if (pattern->count() >= kCenterQuorum) {
      ++confirmedCount;
      totalModuleSize += pattern->estimatedModuleSize();
    }
  }
  if (confirmedCount < 3) {
    return false;
  }
  // All three are confirmed; keep scanning only while their module sizes disagree by more
  // than 5 % in total.
  const float average = totalModuleSize / static_cast<float>(FPossibleCenters.size());
  float totalDeviation = 0.0f;
  for (const IFinderPatternPtr& pattern : FPossibleCenters) {
    totalDeviation += std::abs(pattern->estimatedModuleSize() - average);
  }
  return totalDeviation <= 0.05f * totalModuleSize;
}

std::optional<std::array<IFinderPatternPtr, 3>> TFinderPatternFinder::pickBestThree() {
  const std::size_t startSize = FPossibleCenters.size();
  if (startSize < 3) {
    return std::nullopt;
  }
  if (startSize > 3) {
    // Drop the candidates whose module size strays furthest from the mean.
    double totalModuleSize = 0.0;
    double square = 0.0;
    for (const IFinderPatternPtr& center : FPossibleCenters) {
      const auto size = static_cast<double>(center->estimatedModuleSize());
      totalModuleSize += size;
      square += size * size;
    }
    const double mean = totalModuleSize / static_cast<double>(startSize);
    // Rounding can make the variance a hair negative; it is never below 0.
    const double variance = std::max(0.0, square / static_cast<double>(startSize) - mean * mean);
    const auto average = static_cast<float>(mean);
    const auto stdDev = static_cast<float>(std::sqrt(variance));
    std::stable_sort(FPossibleCenters.begin(), FPossibleCenters.end(),
                     [average](const IFinderPatternPtr& left, const IFinderPatternPtr& right) {
                       return std::abs(left->estimatedModuleSize() - average) >
                              std::abs(right->estimatedModuleSize() - average);
                     });
    const float limit = std::max(0.2f * average, stdDev);
    for (std::size_t i = 0; i < FPossibleCenters.size() && FPossibleCenters.size() > 3;) {
      if (std::abs(FPossibleCenters[i]->estimatedModuleSize() - average) > limit) {
        FPossibleCenters.erase(FPossibleCenters.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  if (FPossibleCenters.size() > 3) {
    // Prefer the most often seen, then those closest to the mean module size.
    float totalModuleSize = 0.0f;
    for (const IFinderPatternPtr& possibleCenter : FPossibleCenters) {
      totalModuleSize += possibleCenter->estimatedModuleSize();
    }
    const float average = totalModuleSize / static_cast<float>(FPossibleCenters.size());
    std::stable_sort(FPossibleCenters.begin(), FPossibleCenters.end(),
                     [average](const IFinderPatternPtr& left, const IFinderPatternPtr& right) {
                       if (left->count() != right->count()) {
                         return left->count() > right->count();
                       }
                       return std::abs(left->estimatedModuleSize() - average) <
                              std::abs(right->estimatedModuleSize() - average);
                     });
  }
  return std::array<IFinderPatternPtr, 3>{FPossibleCenters[0], FPossibleCenters[1],
                                          FPossibleCenters[2]};
}

}  // namespace tavoli::QrCode::Internal
