// Locates an ECC 200 Data Matrix symbol in the black matrix by its solid L-shaped edges and
// alternating timing edges, and samples its module grid.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/Detector/WhiteRectangleDetector.h"
#include "engine/Common/DetectorResult.h"
#include "engine/ResultPoint.h"

namespace tavoli::Datamatrix::Internal {

// Made for one picture and one detect(); refers to the black matrix, which must outlive it.
// Not thread-safe.
class TDataMatrixDetector final {
 public:
  // One side of the symbol's quadrilateral and the colour changes met walking along it.
  struct TResultPointsAndTransitions {
    IResultPointPtr From;
    IResultPointPtr To_;
    int Transitions;

    // The two points' texts and the count joined by "/".
    [[nodiscard]] std::string ToString() const;
  };

  explicit TDataMatrixDetector(const Common::TBitMatrix& image);

  // One that looks for the dark object around (x, y), from a starting box of initSize, instead
  // of the picture's centre.
  TDataMatrixDetector(const Common::TBitMatrix& image, int initSize, int x, int y);

  // The same, the white rectangle grown only within `within`: a start whose box would reach
  // further finds nothing (see TWhiteRectangleDetector::New).
  TDataMatrixDetector(const Common::TBitMatrix& image, int initSize, int x, int y,
                      const Common::Detector::TWhiteRectangleDetector::TSearchBox& within);

  TDataMatrixDetector(const TDataMatrixDetector&) = delete;
  TDataMatrixDetector& operator=(const TDataMatrixDetector&) = delete;

  // The sampled grid and the corners top-left, bottom-left, bottom-right, top-right; nullptr
  // when no symbol is found (picture under 11 pixels a side, no dark object in its middle, no
  // L shape, a size of no ECC 200 symbol, sampling impossible).
  [[nodiscard]] std::unique_ptr<Common::TDetectorResult> detect() const;

  // detect() from rough corners already found by roughCorners(), so that a caller who wants both
  // grows the white rectangle once.
  [[nodiscard]] std::unique_ptr<Common::TDetectorResult> detect(
      const std::array<IResultPointPtr, 4>& corners) const;

  // The rough corners top-left, bottom-left, bottom-right and top-right that detect() starts
  // from: the white rectangle's four, the solid L's shared corner being bottom-left; nullopt
  // where detect() fails before it measures the size.
  [[nodiscard]] std::optional<std::array<IResultPointPtr, 4>> roughCorners() const;

  // Colour changes along the line from Afrom to Ato, their coordinates truncated towards zero;
  // the end pixel itself is not read.
  [[nodiscard]] TResultPointsAndTransitions transitionsBetween(const IResultPointPtr& Afrom,
                                                               const IResultPointPtr& Ato) const;

  // The distance of two points rounded halves away from zero.
  [[nodiscard]] static int distance(const IResultPoint& a, const IResultPoint& b);

  // Adds one to the count of `key` (compared by identity), adding it with 1 when absent; the
  // table keeps insertion order.
  static void increment(std::vector<std::pair<const IResultPoint*, int>>& table,
                        const IResultPoint* key);

  // The dimensionX × dimensionY grid whose corner module centres lie on the four points;
  // nullopt when sampling is impossible.
  [[nodiscard]] static std::optional<Common::TBitMatrix> sampleGrid(const Common::TBitMatrix& image,
                                                                    const IResultPoint& topLeft,
                                                                    const IResultPoint& bottomLeft,
                                                                    const IResultPoint& bottomRight,
                                                                    const IResultPoint& topRight,
                                                                    int dimensionX, int dimensionY);

  // True iff p lies in the picture and below its first row (row 0 is not valid, column 0 is).
  [[nodiscard]] bool isValid(const IResultPoint& p) const noexcept;

  // The top-right corner pushed outwards by one module along the top edge or the right edge,
  // whichever balances the transitions better; nullptr when neither candidate is valid or the
  // geometry is degenerate.
  [[nodiscard]] IResultPointPtr correctTopRight(const IResultPointPtr& bottomLeft,
                                                const IResultPointPtr& bottomRight,
                                                const IResultPointPtr& topLeft,
                                                const IResultPointPtr& topRight,
                                                int dimension) const;

  // The same for a rectangular symbol, whose two sides have their own module counts.
  [[nodiscard]] IResultPointPtr correctTopRightRectangular(const IResultPointPtr& bottomLeft,
                                                           const IResultPointPtr& bottomRight,
                                                           const IResultPointPtr& topLeft,
                                                           const IResultPointPtr& topRight,
                                                           int dimensionTop,
                                                           int dimensionRight) const;

 private:
  // The top-right corner pushed one module further along the top edge (a top edge of
  // dimensionTop modules) or the right edge (dimensionRight modules), whichever valid candidate
  // `mismatch` scores lower, the top edge's on a tie; nullptr when neither is valid or an edge
  // has no length.
  [[nodiscard]] IResultPointPtr chooseTopRight(
      const IResultPointPtr& bottomLeft, const IResultPointPtr& bottomRight,
      const IResultPointPtr& topLeft, const IResultPointPtr& topRight, int dimensionTop,
      int dimensionRight, const std::function<int(const IResultPointPtr&)>& mismatch) const;

  const Common::TBitMatrix* Fimage;
  std::optional<Common::Detector::TWhiteRectangleDetector> FrectangleDetector;
};

}  // namespace tavoli::Datamatrix::Internal
