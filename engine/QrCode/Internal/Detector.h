// Locates a QR symbol in the black matrix and samples its module grid.
#pragma once

#include <memory>
#include <optional>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/DetectorResult.h"
#include "engine/Common/PerspectiveTransform.h"
#include "engine/DecodeHints.h"
#include "engine/QrCode/Internal/AlignmentPattern.h"
#include "engine/QrCode/Internal/FinderPatternInfo.h"
#include "engine/ResultPoint.h"

namespace tavoli::QrCode::Internal {

// One detector per decode; it reads the matrix it is given, which must outlive it. Not
// thread-safe; separate detectors share nothing.
class TDetector final {
 public:
  explicit TDetector(const Common::TBitMatrix& image) noexcept : FImage(&image) {}

  TDetector(const TDetector&) = delete;
  TDetector& operator=(const TDetector&) = delete;

  [[nodiscard]] const Common::TBitMatrix& image() const noexcept { return *FImage; }

  [[nodiscard]] const TResultPointCallback& ResultPointCallback() const noexcept {
    return FResultPointCallback;
  }

  // Finds the finder patterns, estimates module size and dimension, looks for the bottom-right
  // alignment pattern where the version has one, and samples the grid. The points are
  // bottom-left, top-left, top-right and, when found, the alignment pattern. nullptr when no
  // symbol is found. `hints` (may be nullptr) may hold TRY_HARDER and the point callback.
  [[nodiscard]] std::unique_ptr<Common::TDetectorResult> detect(
      const TDecodeHints* hints = nullptr);

  // The same from three finder patterns already found.
  [[nodiscard]] std::unique_ptr<Common::TDetectorResult> detectFromFinderPatterns(
      const TFinderPatternInfo& info);

  // The same with the module size and the dimension already chosen (a reader of photos tries
  // the dimensions next to the estimate, which perspective throws off); the dimension must be
  // ≡ 1 (mod 4), or nullptr is returned.
  [[nodiscard]] std::unique_ptr<Common::TDetectorResult> detectWithDimension(
      const TFinderPatternInfo& info, float moduleSize, int dimension);

  // The symbol side in modules from the finder centres' distances, made ≡ 1 (mod 4) where it
  // is ≡ 0 or 2; nullopt when the ratio is not a finite number.
  [[nodiscard]] static std::optional<int> estimateDimension(const IResultPoint& topLeft,
                                                            const IResultPoint& topRight,
                                                            const IResultPoint& bottomLeft,
                                                            float moduleSize) noexcept;

  // The transform from module coordinates (x right, y down, (0, 0) the grid's top-left corner)
  // to the picture that detectFromFinderPatterns samples with: the finder centres sit at 3.5
  // modules from their corners, the alignment pattern (nullptr when none was found) at 6.5 from
  // the bottom-right one. Public so that a reader of several symbols can map the grid's corners
  // into the picture for each symbol's outline.
  [[nodiscard]] static Common::TPerspectiveTransform buildTransform(
      const IResultPoint& topLeft, const IResultPoint& topRight, const IResultPoint& bottomLeft,
      int dimension, const IResultPoint* alignmentPattern) noexcept;

  // The average of the module sizes measured along top-left → top-right and top-left →
  // bottom-left; NaN when no measurement succeeds.
  [[nodiscard]] float estimateModuleSize(const IResultPoint& topLeft, const IResultPoint& topRight,
                                         const IResultPoint& bottomLeft) const;

  // The module size measured across `pattern` and `otherPattern` on the line joining them; NaN
  // when neither run reads. Public so that a reader of photos can size each arm of a
  // foreshortened symbol on its own.
  [[nodiscard]] float moduleSizeAlong(const IResultPoint& pattern,
                                      const IResultPoint& otherPattern) const;

 private:
  [[nodiscard]] float runLengthBothWays(int fromX, int fromY, int toX, int toY) const;
  [[nodiscard]] float runLength(int fromX, int fromY, int toX, int toY) const;
  [[nodiscard]] IAlignmentPatternPtr searchAlignmentArea(float overallEstModuleSize,
                                                         int estAlignmentX, int estAlignmentY,
                                                         float allowanceFactor);

  const Common::TBitMatrix* FImage;
  TResultPointCallback FResultPointCallback;
};

}  // namespace tavoli::QrCode::Internal
