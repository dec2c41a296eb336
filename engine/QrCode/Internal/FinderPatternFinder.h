// Searches the black matrix for the three finder patterns of a QR symbol (ISO/IEC 18004
// §12, reference decode algorithm steps 1–3).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/DecodeHints.h"
#include "engine/QrCode/Internal/FinderPattern.h"
#include "engine/QrCode/Internal/FinderPatternInfo.h"
#include "engine/ResultPoint.h"

namespace tavoli::QrCode::Internal {

// One finder per detection. Reads the matrix it is given (which must outlive it) and keeps its
// candidates and scratch counts as members: not thread-safe, but separate finders share
// nothing.
class TFinderPatternFinder final {
 public:
  explicit TFinderPatternFinder(const Common::TBitMatrix& image,
                                TResultPointCallback resultPointCallback = {});

  TFinderPatternFinder(const TFinderPatternFinder&) = delete;
  TFinderPatternFinder& operator=(const TFinderPatternFinder&) = delete;

  // Scans sampled rows for the 1:1:3:1:1 ratio, confirms each candidate across the column and
  // the diagonal, and returns the best three ordered bottom-left, top-left, top-right; nullopt
  // when fewer than three were found. TRY_HARDER in `hints` (may be nullptr) scans every third
  // row whatever the picture height. Call once per finder.
  [[nodiscard]] std::optional<TFinderPatternInfo> find(const TDecodeHints* hints);

  // Every candidate in the picture, for a reader of several symbols: scans every `rowStep`-th
  // row (at least 1) from top to bottom without the early stop, the row jumps and the adaptive
  // step of find(), and confirms each sighting as find() does. Sightings of one pattern merge;
  // once `maxCenters` distinct candidates are held, new ones are dropped. Costs one pass over
  // the sampled rows plus the cross-checks; call once per finder, instead of find().
  // `foreshortened` also confirms patterns whose column is up to three times as long or short
  // as their row (a symbol photographed at a steep angle, or squeezed by a curved surface) and
  // gives them the mean of both as their size; find() keeps the tight test.
  [[nodiscard]] const std::vector<IFinderPatternPtr>& findAll(
      int rowStep, std::size_t maxCenters = std::numeric_limits<std::size_t>::max(),
      bool foreshortened = false);

  // The candidates in order of discovery (merged sightings replace their entry).
  [[nodiscard]] const std::vector<IFinderPatternPtr>& possibleCenters() const noexcept {
    return FPossibleCenters;
  }

  using TStateCount = std::array<int, 5>;

  // Dark, light, dark, light, dark runs in the ratio 1:1:3:1:1, each within half a module
  // (fixed point with 8 fraction bits).
  [[nodiscard]] static bool isFinderRatio(const TStateCount& stateCount) noexcept;

 private:
  // The row loop of both searches; `wholePicture` keeps the step and runs to the last row.
  void scanRows(int iSkip, bool wholePicture);
  // isFinderRatio, or a looser test for findAll's foreshortened search.
  [[nodiscard]] bool fitsRatio(const TStateCount& stateCount) const noexcept;
  [[nodiscard]] static float centerFromRunEnd(const TStateCount& stateCount, int end) noexcept;
  TStateCount& clearedCrossCheckStateCount() noexcept;
  // Counts the dark-light-dark-light-dark runs through (startX, startY) along (dx, dy), one of
  // (1, 0) and (0, 1), each run held below maxCount (three times that along a column of a
  // foreshortened search). Returns the pattern's centre along that axis, or -1 when the runs do
  // not fit the finder ratio or their total differs from originalStateCountTotal by
  // toleranceFifths fifths of it or more. A column's accepted total goes to FVerticalTotal.
  [[nodiscard]] float crossCheck(int startX, int startY, int dx, int dy, int maxCount,
                                 int originalStateCountTotal, int toleranceFifths);
  [[nodiscard]] bool verifyDiagonal(int startI, int centerJ, int maxCount,
                                    int originalStateCountTotal);
  [[nodiscard]] bool confirmCandidate(const TStateCount& stateCount, int i, int j);
  [[nodiscard]] int rowSkipEstimate();
  [[nodiscard]] bool centersAgree() const;
  [[nodiscard]] std::optional<std::array<IFinderPatternPtr, 3>> pickBestThree();

  [[nodiscard]] bool dark(int x, int y) const noexcept { return FImage->getBit(x, y); }

  const Common::TBitMatrix* FImage;
  std::vector<IFinderPatternPtr> FPossibleCenters;
  std::size_t FMaxCenters = std::numeric_limits<std::size_t>::max();
  bool FhasSkipped = false;
  bool FForeshortened = false;
  // The length of the column run crossCheck last accepted.
  int FVerticalTotal = 0;
  TStateCount FCrossCheckStateCount{};
  TResultPointCallback FresultPointCallback;
};

}  // namespace tavoli::QrCode::Internal
