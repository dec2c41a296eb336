/*
 * Finds a Data Matrix symbol in a picture and samples it into a grid with one bit per module.
 * roughCorners takes four corners from the white rectangle search and tells the solid L from the
 * timing edges by counting colour changes along the sides; detect then moves the top-right corner
 * outwards, derives the dimensions from fresh counts and samples. Both stages rest on
 * transitionsBetween, and corners are told apart by pointer identity, not by coordinates. The grid
 * size comes only from the counts, so a corner must be corrected before the final dimension is
 * taken. Failure at any stage is reported as nullopt or nullptr.
 */
#include "engine/Datamatrix/Internal/Detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Common/Detector/MathUtils.h"
#include "engine/Common/GridSampler.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli::Datamatrix::Internal {
namespace {

namespace MathUtils = Common::Detector::MathUtils;

// ECC 200 symbols are 8 to 144 modules a side; a count outside that is noise, and refusing it
// before sampling spares visiting dimension² points for nothing.
constexpr int kMinDimension = 8;
constexpr int kMaxDimension = 144;

[[nodiscard]] bool plausibleDimension(int dimension) noexcept {
  return dimension >= kMinDimension && dimension <= kMaxDimension;
}

// ECC 200 sides have an even number of modules, so an odd count is raised by one: 17 becomes 18,
// and 18 stays.
[[nodiscard]] int makeEven(int value) noexcept {
  return (value & 1) != 0 ? value + 1 : value;
}

// Each corner of the white rectangle with how many of the L's two solid sides end in it.
using TSideEnds = std::vector<std::pair<const IResultPoint*, int>>;

// The corners on the L's solid sides, ordered bottom-right, bottom-left (on both sides),
// top-left: the corner opposite the longest side in the middle, the others clockwise. nullopt
// when the sides do not share exactly one corner.
std::optional<std::array<IResultPointPtr, 3>> lCorners(
    const std::vector<IResultPointPtr>& cornerPoints, const TSideEnds& sideEnds) {
  // Two neighbouring sides give three entries with counts 1, 2 and 1. Which of the two
  // single-count corners lands in which variable does not matter, because orderBestPatterns
  // settles the order below.
  const IResultPoint* maybeTopLeftKey = nullptr;
  const IResultPoint* bottomLeftKey = nullptr;
  const IResultPoint* maybeBottomRightKey = nullptr;
  for (const auto& [point, count] : sideEnds) {
    if (count == 2) {
      bottomLeftKey = point;
    } else if (maybeTopLeftKey == nullptr) {
      maybeTopLeftKey = point;
    } else {
      maybeBottomRightKey = point;
    }
  }
  // Two opposite sides share no corner: the table then holds four entries of count 1,
  // bottomLeftKey stays null and the L is refused.
  if (maybeTopLeftKey == nullptr || bottomLeftKey == nullptr || maybeBottomRightKey == nullptr) {
    return std::nullopt;
  }
  // The table holds raw pointers for comparison only; this finds the owning pointer again so that
  // the returned corners keep their points alive.
  const auto shared = [&](const IResultPoint* key) -> IResultPointPtr {
    for (const IResultPointPtr& point : cornerPoints) {
      if (point.get() == key) {
        return point;
      }
    }
    return nullptr;
  };
  std::array<IResultPointPtr, 3> corners{shared(maybeTopLeftKey), shared(bottomLeftKey),
                                         shared(maybeBottomRightKey)};
  // Reorders the array in place by geometry, so callers must rely on the resulting positions and
  // not on the order in which the corners were put in.
  TResultPointHelpers::orderBestPatterns(corners);
  return corners;
}

// The corner on neither solid side (the top-right one), or nullptr.
IResultPointPtr cornerOnNeitherSide(const std::vector<IResultPointPtr>& cornerPoints,
                                    const TSideEnds& sideEnds) {
  // With three corners in the table exactly one is left over. If the two sides are opposite, all
  // four are in the table and the result is nullptr.
  for (const IResultPointPtr& point : cornerPoints) {
    const bool counted = std::any_of(sideEnds.begin(), sideEnds.end(),
                                     [&](const std::pair<const IResultPoint*, int>& entry) {
                                       return entry.first == point.get();
                                     });
    if (!counted) {
      return point;
    }
  }
  return nullptr;
}

}  // namespace

std::string TDataMatrixDetector::TResultPointsAndTransitions::ToString() const {
  return From->ToString() + "/" + To_->ToString() + "/" + std::to_string(Transitions);
}

// Only the address of the image is kept, so the image must outlive the detector. An empty
// FrectangleDetector is accepted here and turns into nullopt in roughCorners.
TDataMatrixDetector::TDataMatrixDetector(const Common::TBitMatrix& image)
    : Fimage(&image), FrectangleDetector(Common::Detector::TWhiteRectangleDetector::New(&image)) {}

TDataMatrixDetector::TDataMatrixDetector(const Common::TBitMatrix& image, int initSize, int x,
                                         int y)
    : Fimage(&image),
      FrectangleDetector(Common::Detector::TWhiteRectangleDetector::New(&image, initSize, x, y)) {}

TDataMatrixDetector::TDataMatrixDetector(
    const Common::TBitMatrix& image, int initSize, int x, int y,
    const Common::Detector::TWhiteRectangleDetector::TSearchBox& within)
    : Fimage(&image),
      FrectangleDetector(
          Common::Detector::TWhiteRectangleDetector::New(&image, initSize, x, y, within)) {}

// The pairs counted are AB, AC, BD and CD, the four sides of the rectangle; A–D and B–C are its
// diagonals and are not walked. The L is recognised by its sides having few colour changes,
// whichever way the symbol is turned.
std::optional<std::array<IResultPointPtr, 4>> TDataMatrixDetector::roughCorners() const {
  if (!FrectangleDetector) {
    return std::nullopt;
  }
  const std::vector<IResultPointPtr> cornerPoints = FrectangleDetector->detect();
  if (cornerPoints.size() != 4) {
    return std::nullopt;
  }
  const IResultPointPtr& pointA = cornerPoints[0];
  const IResultPointPtr& pointB = cornerPoints[1];
  const IResultPointPtr& pointC = cornerPoints[2];
  const IResultPointPtr& pointD = cornerPoints[3];

  // The two sides with the fewest transitions are the solid edges of the L. A stable sort
  // keeps the listed order among equal counts, so the outcome does not depend on the library.
  std::array<TResultPointsAndTransitions, 4> transitions{
      transitionsBetween(pointA, pointB), transitionsBetween(pointA, pointC),
      transitionsBetween(pointB, pointD), transitionsBetween(pointC, pointD)};
  // For counts AB 1, AC 0, BD 17 and CD 18, the first two after sorting are AC and AB. A then
  // occurs twice and is the shared corner, B and C occur once, and D is left as the top-right
  // corner.
  std::stable_sort(
      transitions.begin(), transitions.end(),
      [](const TResultPointsAndTransitions& o1, const TResultPointsAndTransitions& o2) {
        return o1.Transitions < o2.Transitions;
      });
  const TResultPointsAndTransitions& lSideOne = transitions[0];
  const TResultPointsAndTransitions& lSideTwo = transitions[1];

  // The corner the two solid sides share is the bottom-left one.
  std::vector<std::pair<const IResultPoint*, int>> pointCount;
  increment(pointCount, lSideOne.From.get());
  increment(pointCount, lSideOne.To_.get());
  increment(pointCount, lSideTwo.From.get());
  increment(pointCount, lSideTwo.To_.get());
  const std::optional<std::array<IResultPointPtr, 3>> corners = lCorners(cornerPoints, pointCount);
  const IResultPointPtr topRight = cornerOnNeitherSide(cornerPoints, pointCount);
  if (!corners || topRight == nullptr) {
    return std::nullopt;
  }
  // lCorners puts the bottom-right corner first, whereas the returned array starts at the top-left
  // and runs through the bottom-left and bottom-right to the top-right, the order detect unpacks.
  const auto& [bottomRight, bottomLeft, topLeft] = *corners;
  return std::array<IResultPointPtr, 4>{topLeft, bottomLeft, bottomRight, topRight};
}

std::unique_ptr<Common::TDetectorResult> TDataMatrixDetector::detect() const {
  const std::optional<std::array<IResultPointPtr, 4>> corners = roughCorners();
  if (!corners) {
    return nullptr;
  }
  return detect(*corners);
}

// The four pointers must be non-null and in the order roughCorners returns. The counts taken first
// are only estimates that set the step and the score for correcting the corner; the sampled size
// is counted again afterwards.
std::unique_ptr<Common::TDetectorResult> TDataMatrixDetector::detect(
    const std::array<IResultPointPtr, 4>& corners) const {
  const auto& [topLeft, bottomLeft, bottomRight, topRight] = corners;

  // The timing edges alternate once per module; the rough corners sit a little inside the
  // symbol, so two modules are added to the counts.
  int dimensionTop = transitionsBetween(topLeft, topRight).Transitions;
  int dimensionRight = transitionsBetween(bottomRight, topRight).Transitions;
  // Rounding comes before the addition, so the estimate stays even: 17 gives 20 and 16 gives 18.
  // It is at least 2 even when no change was seen, which keeps the divisions in chooseTopRight
  // away from zero.
  dimensionTop = makeEven(dimensionTop) + 2;
  dimensionRight = makeEven(dimensionRight) + 2;

  std::optional<Common::TBitMatrix> bits;
  IResultPointPtr correctedTopRight;
  // The ratio is cross-multiplied to stay in integers. Estimates of 20 and 12 give 80 < 84 and
  // count as square; 26 and 12 give 104 against 84 and go to the rectangular branch.
  if (4 * dimensionTop < 7 * dimensionRight && 4 * dimensionRight < 7 * dimensionTop) {
    // Square: the sides differ by less than a factor 7/4.
    const int dimension = std::min(dimensionRight, dimensionTop);
    correctedTopRight = correctTopRight(bottomLeft, bottomRight, topLeft, topRight, dimension);
    // No usable candidate is not a failure: the rough corner is kept and the symbol is still
    // sampled.
    if (correctedTopRight == nullptr) {
      correctedTopRight = topRight;
    }
    int dimensionCorrected =
        std::max(transitionsBetween(topLeft, correctedTopRight).Transitions,
                 transitionsBetween(bottomRight, correctedTopRight).Transitions);
    // A timing edge of n modules shows n − 1 changes between its end modules, hence the added one:
    // 17 changes give 18, and 16 give 17, rounded up to 18. The larger of the two counts is used
    // because a square has one size for both sides.
    dimensionCorrected = makeEven(dimensionCorrected + 1);
    if (!plausibleDimension(dimensionCorrected)) {
      return nullptr;
    }
    bits = sampleGrid(*Fimage, *topLeft, *bottomLeft, *bottomRight, *correctedTopRight,
                      dimensionCorrected, dimensionCorrected);
  } else {
    correctedTopRight = correctTopRightRectangular(bottomLeft, bottomRight, topLeft, topRight,
                                                   dimensionTop, dimensionRight);
    if (correctedTopRight == nullptr) {
      correctedTopRight = topRight;
    }
    // Both estimates are replaced by counts to the corrected corner, each side on its own since
    // they differ. Rounding up alone supplies the missing module, so 25 changes give 26 and 11
    // give 12.
    dimensionTop = makeEven(transitionsBetween(topLeft, correctedTopRight).Transitions);
    dimensionRight = makeEven(transitionsBetween(bottomRight, correctedTopRight).Transitions);
    if (!plausibleDimension(dimensionTop) || !plausibleDimension(dimensionRight)) {
      return nullptr;
    }
    bits = sampleGrid(*Fimage, *topLeft, *bottomLeft, *bottomRight, *correctedTopRight,
                      dimensionTop, dimensionRight);
  }
  if (!bits) {
    return nullptr;
  }
  // The points keep the order of the input corners, with the corrected top-right corner in place
  // of the rough one.
  return std::make_unique<Common::TDetectorResult>(
      std::move(*bits),
      std::vector<IResultPointPtr>{topLeft, bottomLeft, bottomRight, correctedTopRight});
}

// Tries two places one module beyond the rough corner and returns the one with the lower mismatch,
// or nullptr when neither can be used. The module size for each step is measured on the solid side
// opposite the timing edge being extended. With a bottom side of 90 pixels and dimensionTop 18 the
// step is 5, so a level top edge ending at (100, 10) gives candidate 1 at (105, 10).
IResultPointPtr TDataMatrixDetector::chooseTopRight(
    const IResultPointPtr& bottomLeft, const IResultPointPtr& bottomRight,
    const IResultPointPtr& topLeft, const IResultPointPtr& topRight, int dimensionTop,
    int dimensionRight, const std::function<int(const IResultPointPtr&)>& mismatch) const {
  // Candidate 1 continues the top edge by one module, candidate 2 the right edge.
  float corr =
      static_cast<float>(distance(*bottomLeft, *bottomRight)) / static_cast<float>(dimensionTop);
  int norm = distance(*topLeft, *topRight);
  // The distance is rounded, so corners less than half a pixel apart also give 0; without this
  // test the direction would be divided by zero.
  if (norm == 0) {
    return nullptr;
  }
  float cos = (topRight->x() - topLeft->x()) / static_cast<float>(norm);
  float sin = (topRight->y() - topLeft->y()) / static_cast<float>(norm);
  const IResultPointPtr c1 = TResultPointHelpers::CreateResultPoint(topRight->x() + corr * cos,
                                                                    topRight->y() + corr * sin);

  // The same for the right edge, with the left side as the measure. If that edge runs straight up
  // to (100, 10) and the step is again 5, candidate 2 is (100, 5).
  corr = static_cast<float>(distance(*bottomLeft, *topLeft)) / static_cast<float>(dimensionRight);
  norm = distance(*bottomRight, *topRight);
  if (norm == 0) {
    return nullptr;
  }
  cos = (topRight->x() - bottomRight->x()) / static_cast<float>(norm);
  sin = (topRight->y() - bottomRight->y()) / static_cast<float>(norm);
  const IResultPointPtr c2 = TResultPointHelpers::CreateResultPoint(topRight->x() + corr * cos,
                                                                    topRight->y() + corr * sin);

  // Validity is tested before scoring, so mismatch walks lines only to candidates inside the
  // image. A single valid candidate wins unscored.
  if (!isValid(*c1)) {
    return isValid(*c2) ? c2 : nullptr;
  }
  if (!isValid(*c2)) {
    return c1;
  }
  // Equal scores go to candidate 1, the extension of the top edge.
  return mismatch(c1) <= mismatch(c2) ? c1 : c2;
}

IResultPointPtr TDataMatrixDetector::correctTopRightRectangular(const IResultPointPtr& bottomLeft,
                                                                const IResultPointPtr& bottomRight,
                                                                const IResultPointPtr& topLeft,
                                                                const IResultPointPtr& topRight,
                                                                int dimensionTop,
                                                                int dimensionRight) const {
  // The true corner sees the expected number of modules along the top and down the right.
  return chooseTopRight(
      bottomLeft, bottomRight, topLeft, topRight, dimensionTop, dimensionRight,
      [&](const IResultPointPtr& candidate) {
        // The deviations of both sides are added. With 26 and 12 expected, a candidate that sees
        // 25 and 11 scores 2, while one that sees 25 and 0 scores 13 and loses.
        return std::abs(dimensionTop - transitionsBetween(topLeft, candidate).Transitions) +
               std::abs(dimensionRight - transitionsBetween(bottomRight, candidate).Transitions);
      });
}

IResultPointPtr TDataMatrixDetector::correctTopRight(const IResultPointPtr& bottomLeft,
                                                     const IResultPointPtr& bottomRight,
                                                     const IResultPointPtr& topLeft,
                                                     const IResultPointPtr& topRight,
                                                     int dimension) const {
  // The true corner sees as many modules along the top as down the right.
  return chooseTopRight(bottomLeft, bottomRight, topLeft, topRight, dimension, dimension,
                        [&](const IResultPointPtr& candidate) {
                          // Only the balance between the sides counts here: 17 and 17 score 0, 17
                          // and 3 score 14. The dimension itself affects just the step length.
                          return std::abs(transitionsBetween(topLeft, candidate).Transitions -
                                          transitionsBetween(bottomRight, candidate).Transitions);
                        });
}

// The upper limits are exclusive, since a coordinate equal to the width or height is already past
// the last pixel. A NaN coordinate fails the comparisons and is refused.
bool TDataMatrixDetector::isValid(const IResultPoint& p) const noexcept {
  return p.x() >= 0.0f && p.x() < static_cast<float>(Fimage->width()) && p.y() > 0.0f &&
         p.y() < static_cast<float>(Fimage->height());
}

int TDataMatrixDetector::distance(const IResultPoint& a, const IResultPoint& b) {
  return MathUtils::roundToNearest(TResultPointHelpers::distance(a, b));
}

// Counts by address with a linear search, which is enough for the at most four different corners
// of two sides.
void TDataMatrixDetector::increment(std::vector<std::pair<const IResultPoint*, int>>& table,
                                    const IResultPoint* key) {
  for (auto& entry : table) {
    if (entry.first == key) {
      ++entry.second;
      return;
    }
  }
  table.emplace_back(key, 1);
}

std::optional<Common::TBitMatrix> TDataMatrixDetector::sampleGrid(
    const Common::TBitMatrix& image, const IResultPoint& topLeft, const IResultPoint& bottomLeft,
    const IResultPoint& bottomRight, const IResultPoint& topRight, int dimensionX, int dimensionY) {
  // The four corners are taken as the centres of the corner modules, not their outer edges, so
  // grid coordinates run from 0.5 to the dimension minus 0.5, for example 17.5 for 18 modules.
  // Grid points and picture points must be listed in the same order, top-left, top-right,
  // bottom-right, bottom-left, or the sampled grid would be twisted.
  const float right = static_cast<float>(dimensionX) - 0.5f;
  const float bottom = static_cast<float>(dimensionY) - 0.5f;
  return Common::TGridSampler::sampleGrid(image, dimensionX, dimensionY, 0.5f, 0.5f, right, 0.5f,
                                          right, bottom, 0.5f, bottom, topLeft.x(), topLeft.y(),
                                          topRight.x(), topRight.y(), bottomRight.x(),
                                          bottomRight.y(), bottomLeft.x(), bottomLeft.y());
}

// Counts how often the colour changes along the straight line between two points and returns the
// count together with both ends, so that roughCorners can sort sides and still know their corners.
TDataMatrixDetector::TResultPointsAndTransitions TDataMatrixDetector::transitionsBetween(
    const IResultPointPtr& Afrom, const IResultPointPtr& Ato) const {
  const std::optional<int> fromX = MathUtils::truncateToInt(Afrom->x());
  const std::optional<int> fromY = MathUtils::truncateToInt(Afrom->y());
  const std::optional<int> toX = MathUtils::truncateToInt(Ato->x());
  const std::optional<int> toY = MathUtils::truncateToInt(Ato->y());
  // Corners are picture coordinates; anything non-finite or far beyond any picture has no
  // transitions to count (and keeps the differences below well inside the int range).
  constexpr int kFar = 1 << 24;
  const auto near = [](const std::optional<int>& v) {
    return v && std::abs(*v) <= kFar;
  };
  if (!near(fromX) || !near(fromY) || !near(toX) || !near(toY)) {
    return {Afrom, Ato, 0};
  }
  // Bresenham's line, walked along its longer axis.
  int x0 = *fromX;
  int y0 = *fromY;
  int x1 = *toX;
  int y1 = *toY;
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  // Swapping the axes makes x the longer one, so the loop advances one pixel along it each time
  // and skips none. The pixel lambda swaps them back for getBit.
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  const int dx = std::abs(x1 - x0);
  const int dy = std::abs(y1 - y0);
  // −dx / 2 rounded towards minus infinity.
  int error = -((dx + 1) / 2);
  // With y0 equal to y1 the step is −1 but goes unused: dy is 0, so the error never rises above 0.
  const int ystep = y0 < y1 ? 1 : -1;
  const int xstep = x0 < x1 ? 1 : -1;
  const auto pixel = [&](int along, int across) {
    return steep ? Fimage->getBit(across, along) : Fimage->getBit(along, across);
  };
  int transitions = 0;
  // The first pixel sets the starting colour and adds no change itself. The loop stops before x1,
  // so the end pixel is not examined: dark, light, dark before the end gives 2.
  bool inBlack = pixel(x0, y0);
  for (int x = x0, y = y0; x != x1; x += xstep) {
    const bool isBlack = pixel(x, y);
    if (isBlack != inBlack) {
      ++transitions;
      inBlack = isBlack;
    }
    error += dy;
    // Starting near −dx / 2 spreads the sideways steps evenly. For dx 8 and dy 2 the error starts
    // at −4, and y moves after the third and the seventh pixel. The test against y1 ends the walk
    // rather than letting y pass its target.
    if (error > 0) {
      if (y == y1) {
        break;
      }
      y += ystep;
      error -= dx;
    }
  }
  return {Afrom, Ato, transitions};
}

}  // namespace tavoli::Datamatrix::Internal
