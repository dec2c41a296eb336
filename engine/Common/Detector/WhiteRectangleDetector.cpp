/*
 * Locates the four corner points of a dark object by growing a box around a starting square and
 * then cutting off the box's corners. New places the square and rejects one that does not fit,
 * growBox pushes the sides out until their lines are light, and detect slides a diagonal segment
 * in from each corner until firstDarkOnSegment hits a dark pixel. adjustCorners then shifts the
 * four hits and fixes their order. Failure is reported as nullopt or an empty vector. The detector
 * keeps a pointer to the picture, which must outlive it.
 */
#include "engine/Common/Detector/WhiteRectangleDetector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Common/Detector/MathUtils.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli::Common::Detector {
namespace {

// Side of the default starting square and, below it, the number of pixels a found corner is
// shifted in x and in y.
constexpr int kInitSize = 10;
constexpr int kCorr = 1;

}  // namespace

std::optional<TWhiteRectangleDetector> TWhiteRectangleDetector::New(const TBitMatrix* image) {
  if (image == nullptr) {
    return std::nullopt;
  }
  // A 100 × 100 picture starts from columns and rows 45 to 55. The square needs 11 pixels each
  // way, so a picture of 10 or fewer in either direction gives nullopt.
  return New(image, kInitSize, image->width() / 2, image->height() / 2);
}

std::optional<TWhiteRectangleDetector> TWhiteRectangleDetector::New(const TBitMatrix* image,
                                                                    int initSize, int x, int y) {
  if (image == nullptr) {
    return std::nullopt;
  }
  // The constructor does no checking, so the square is tested before the detector is handed out;
  // growBox relies on starting inside the picture.
  TWhiteRectangleDetector detector(*image, initSize, x, y);
  if (detector.upInit < 0 || detector.leftInit < 0 || detector.downInit >= detector.height ||
      detector.rightInit >= detector.width) {
    return std::nullopt;
  }
  return detector;
}

std::optional<TWhiteRectangleDetector> TWhiteRectangleDetector::New(const TBitMatrix* image,
                                                                    int initSize, int x, int y,
                                                                    const TSearchBox& within) {
  std::optional<TWhiteRectangleDetector> detector = New(image, initSize, x, y);
  if (!detector) {
    return std::nullopt;
  }
  // Left and top limits are inclusive, right and bottom exclusive. The box's own right and bottom
  // are inclusive, hence the + 1. Clamping to the picture means a search box that reaches beyond
  // it cannot widen the search.
  detector->limitLeft = std::max(within.left, 0);
  detector->limitTop = std::max(within.top, 0);
  detector->limitRight = std::min(within.right + 1, detector->width);
  detector->limitBottom = std::min(within.bottom + 1, detector->height);
  // The square fitted the picture, but it must also fit the narrower limits, or growBox would
  // begin with a side already past one.
  if (detector->upInit < detector->limitTop || detector->leftInit < detector->limitLeft ||
      detector->downInit >= detector->limitBottom || detector->rightInit >= detector->limitRight) {
    return std::nullopt;
  }
  return detector;
}

TWhiteRectangleDetector::TWhiteRectangleDetector(const TBitMatrix& picture, int initSize, int x,
                                                 int y) noexcept
    : image(&picture),
      height(picture.height()),
      width(picture.width()),
      limitRight(picture.width()),
      limitBottom(picture.height()) {
  // Halving drops the remainder, so sizes 10 and 11 both reach 5 pixels to either side and cover
  // 11 columns.
  const int halfsize = initSize / 2;
  leftInit = x - halfsize;
  rightInit = x + halfsize;
  upInit = y - halfsize;
  downInit = y + halfsize;
}

// Moves the right, bottom, left and top sides in turn. Moving one side lengthens the lines of its
// neighbours, which may then touch dark pixels they missed before, so rounds repeat until one
// meets no dark line. The darkSeen flags last across rounds: after its first dark line, a side no
// longer skips light ones.
std::optional<TWhiteRectangleDetector::TBox> TWhiteRectangleDetector::growBox() const {
  int left = leftInit;
  int right = rightInit;
  int up = upInit;
  int down = downInit;
  bool darkSeenRight = false;
  bool darkSeenBottom = false;
  bool darkSeenLeft = false;
  bool darkSeenTop = false;
  bool grownAtAll = false;

  // Pushes one side outwards: through light lines until it has met dark once, and from then on
  // up to the first light line. `isDark` tests the side's current line; `inside` says whether the
  // side is still within the picture. Returns true when the side met dark this time.
  const auto push = [](int& side, int step, bool& darkSeen, const auto& isDark,
                       const auto& inside) {
    bool found = false;
    // Starting from true makes the loop test the current line at least once per round, even for a
    // side that stopped on a light line earlier.
    bool lastDark = true;
    while ((lastDark || !darkSeen) && inside(side)) {
      lastDark = isDark(side);
      if (lastDark) {
        side += step;
        found = true;
        darkSeen = true;
      } else if (!darkSeen) {
        // Skipping a light line does not set found, so it does not by itself cause another round.
        side += step;
      }
    }
    return found;
  };

  bool found = true;
  while (found) {
    found = false;
    found |= push(
        right, 1, darkSeenRight, [&](int column) { return hasDarkPixel(up, down, column, false); },
        [&](int column) { return column < limitRight; });
    // A side that reaches its limit found no light line to stop on, so the object is cut off there
    // or absent, and the search ends.
    if (right >= limitRight) {
      return std::nullopt;
    }
    found |= push(
        down, 1, darkSeenBottom, [&](int row) { return hasDarkPixel(left, right, row, true); },
        [&](int row) { return row < limitBottom; });
    if (down >= limitBottom) {
      return std::nullopt;
    }
    found |= push(
        left, -1, darkSeenLeft, [&](int column) { return hasDarkPixel(up, down, column, false); },
        [&](int column) { return column >= limitLeft; });
    if (left < limitLeft) {
      return std::nullopt;
    }
    found |= push(
        up, -1, darkSeenTop, [&](int row) { return hasDarkPixel(left, right, row, true); },
        [&](int row) { return row >= limitTop; });
    if (up < limitTop) {
      return std::nullopt;
    }
    if (found) {
      grownAtAll = true;
    }
  }
  // The box reached no edge, but it never met anything dark either.
  if (!grownAtAll) {
    return std::nullopt;
  }
  // The last round moved no side, so the four border lines were light over the full extent of this
  // box.
  return TBox{left, right, up, down};
}

std::vector<IResultPointPtr> TWhiteRectangleDetector::detect() const {
  const std::optional<TBox> box = growBox();
  if (!box) {
    return {};
  }
  // The box's width limits the cut in both directions, even for a box of another height.
  const int maxSize = box->right - box->left;
  // A corner's point: the first dark pixel on a segment cutting the box's corner off, the
  // segment moved inwards one pixel at a time.
  const auto cornerPoint = [&](int cornerX, int cornerY, int inwardX, int inwardY) {
    const auto fl = [](int value) {
      return static_cast<float>(value);
    };
    IResultPointPtr point;
    for (int i = 1; point == nullptr && i < maxSize; ++i) {
      // For the bottom-left corner at (10, 50), step i = 3 tests the segment from (10, 47) to (13,
      // 50).
      point = firstDarkOnSegment(fl(cornerX), fl(cornerY + inwardY * i), fl(cornerX + inwardX * i),
                                 fl(cornerY));
    }
    return point;
  };
  // The order is bottom left, top left, top right, bottom right. One corner without a dark pixel
  // makes the whole detection fail.
  const IResultPointPtr z = cornerPoint(box->left, box->down, 1, -1);
  if (z == nullptr) {
    return {};
  }
  const IResultPointPtr t = cornerPoint(box->left, box->up, 1, 1);
  if (t == nullptr) {
    return {};
  }
  const IResultPointPtr x = cornerPoint(box->right, box->up, -1, 1);
  if (x == nullptr) {
    return {};
  }
  const IResultPointPtr y = cornerPoint(box->right, box->down, -1, -1);
  if (y == nullptr) {
    return {};
  }
  return adjustCorners(*y, *z, *x, *t);
}

IResultPointPtr TWhiteRectangleDetector::firstDarkOnSegment(float aX, float aY, float bX,
                                                            float bY) const {
  const int dist = MathUtils::roundToNearest(
      MathUtils::distance(static_cast<double>(aX), static_cast<double>(aY), static_cast<double>(bX),
                          static_cast<double>(bY)));
  // Ends that round to no distance leave nothing to sample and would make the step divisions below
  // divide by zero.
  if (dist <= 0) {
    return nullptr;
  }
  const float xStep = (bX - aX) / static_cast<float>(dist);
  const float yStep = (bY - aY) / static_cast<float>(dist);
  // Samples a but not b. From (10, 47) to (13, 50) the length 4.24 rounds to 4 steps of 0.75,
  // which visit (10, 47), (11, 48), (12, 49) and (12, 49) again. Multiplying by i instead of
  // adding up steps keeps rounding errors from accumulating.
  for (int i = 0; i < dist; ++i) {
    const int x = MathUtils::roundToNearest(aX + static_cast<float>(i) * xStep);
    const int y = MathUtils::roundToNearest(aY + static_cast<float>(i) * yStep);
    // No range check is needed, as getBit returns false outside the picture.
    if (image->getBit(x, y)) {
      return TResultPointHelpers::CreateResultPoint(static_cast<float>(x), static_cast<float>(y));
    }
  }
  return nullptr;
}

std::vector<IResultPointPtr> TWhiteRectangleDetector::adjustCorners(const IResultPoint& y,
                                                                    const IResultPoint& z,
                                                                    const IResultPoint& x,
                                                                    const IResultPoint& t) const {
  // Each corner moves one pixel towards the inside of the object, so that it lies on the
  // symbol's edge rather than just outside it.
  const float yi = y.x();
  const float yj = y.y();
  const float zi = z.x();
  const float zj = z.y();
  const float xi = x.x();
  const float xj = x.y();
  const float ti = t.x();
  const float tj = t.y();
  const auto corr = static_cast<float>(kCorr);
  const auto point = [](float px, float py) {
    return TResultPointHelpers::CreateResultPoint(px, py);
  };
  // The sign of each shift depends on how the object is turned, judged by whether y lies in the
  // left half of the picture. Both branches return the points in the order t, z, x, y, which
  // differs from the parameter order.
  if (yi < static_cast<float>(width / 2)) {
    return {point(ti - corr, tj + corr), point(zi + corr, zj + corr), point(xi - corr, xj - corr),
            point(yi + corr, yj - corr)};
  }
  // In a picture 100 wide, y at (70, 80) takes this branch and becomes (69, 79), while t at (20,
  // 20) becomes (21, 21).
  return {point(ti + corr, tj + corr), point(zi + corr, zj - corr), point(xi - corr, xj + corr),
          point(yi - corr, yj - corr)};
}

// Tests the pixels a to b, both included, along row `fixed` when horizontal and along column
// `fixed` otherwise. Whatever lies outside the picture counts as light.
bool TWhiteRectangleDetector::hasDarkPixel(int a, int b, int fixed,
                                           bool horizontal) const noexcept {
  if (horizontal) {
    // A whole word of the row at a time: the box's top and bottom are the long scans.
    a = std::max(a, 0);
    // Besides keeping the index in range, this keeps the padding bits after the last column out of
    // the test.
    b = std::min(b, width - 1);
    if (a > b || fixed < 0 || fixed >= height) {
      return false;
    }
    const std::span<const std::uint32_t> row = image->bits().subspan(
        static_cast<std::size_t>(fixed) * static_cast<std::size_t>(image->rowSize()),
        static_cast<std::size_t>(image->rowSize()));
    const int firstWord = a >> 5;
    const int lastWord = b >> 5;
    for (int w = firstWord; w <= lastWord; ++w) {
      std::uint32_t word = row[static_cast<std::size_t>(w)];
      if (w == firstWord) {
        // For a = 30 and b = 40 this keeps bits 30 and 31 of word 0, and the mask below keeps bits
        // 0 to 8 of word 1.
        word &= ~0u << (a & 31);
      }
      if (w == lastWord) {
        // When the range lies in one word both masks apply to it: a = 3 and b = 5 leave bits 3 to
        // 5.
        word &= ~0u >> (31 - (b & 31));
      }
      if (word != 0) {
        return true;
      }
    }
    return false;
  }
  // Down a column: one word a row, the same bit of each.
  a = std::max(a, 0);
  b = std::min(b, height - 1);
  if (a > b || fixed < 0 || fixed >= width) {
    return false;
  }
  const std::span<const std::uint32_t> bits = image->bits();
  const auto stride = static_cast<std::size_t>(image->rowSize());
  const std::uint32_t mask = 1u << (fixed & 31);
  // Column 70 is bit 6 of the third word in its row; adding the stride reaches the same word one
  // row down.
  std::size_t at = static_cast<std::size_t>(a) * stride + static_cast<std::size_t>(fixed >> 5);
  for (int y = a; y <= b; ++y, at += stride) {
    if ((bits[at] & mask) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace tavoli::Common::Detector
