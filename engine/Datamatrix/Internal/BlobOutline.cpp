#include "engine/Datamatrix/Internal/BlobOutline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/Datamatrix/Internal/OutlineVector.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// The largest window searched for a blob: a symbol over 1400 pixels a side is rare, and the
// search's work and buffers grow with the window.
constexpr std::int64_t kMaxBlobWindowPixels = std::int64_t{2} << 20;

// Andrew's monotone chain; the hull counter-clockwise in x-right, y-up terms, no repeated or
// collinear points.
std::vector<TVec> convexHull(std::vector<TVec> points) {
  std::sort(points.begin(), points.end(),
            [](TVec a, TVec b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) {
    return points;
  }
  const auto cross = [](TVec o, TVec a, TVec b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<TVec> hull(2 * points.size());
  std::size_t k = 0;
  for (const TVec& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0) {
      --k;
    }
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) {
      --k;
    }
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// Drops the hull vertices that bend it least (a pixel staircase along a straight edge) until
// none is worth keeping or at most 64 remain; the search below is cubic in their number.
std::vector<TVec> simplifyHull(std::vector<TVec> hull) {
  constexpr std::size_t kMaxVertices = 64;
  constexpr double kNegligibleTwiceArea = 8.0;
  const auto bend = [&hull](std::size_t i) {
    const std::size_t n = hull.size();
    const TVec a = hull[(i + n - 1) % n];
    const TVec b = hull[i];
    const TVec c = hull[(i + 1) % n];
    return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  };
  while (hull.size() > 4) {
    std::size_t flattest = 0;
    double least = bend(0);
    for (std::size_t i = 1; i < hull.size(); ++i) {
      if (const double b = bend(i); b < least) {
        least = b;
        flattest = i;
      }
    }
    if (least > kNegligibleTwiceArea && hull.size() <= kMaxVertices) {
      break;
    }
    hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(flattest));
  }
  return hull;
}

// The quadrilateral of largest area with its corners among the hull's, in hull order: for each
// diagonal, the farthest point on either side. Too thin a hull has none.
std::optional<std::array<TVec, 4>> largestQuadrilateral(const std::vector<TVec>& hull) {
  const std::size_t n = hull.size();
  if (n < 4) {
    return std::nullopt;
  }
  const auto triangle = [](TVec a, TVec b, TVec c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  };
  double bestArea = 0.0;
  std::array<std::size_t, 4> best{};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = i + 2; k < n; ++k) {
      std::size_t bestJ = i + 1;
      double areaJ = triangle(hull[i], hull[bestJ], hull[k]);
      for (std::size_t j = i + 2; j < k; ++j) {
        if (const double t = triangle(hull[i], hull[j], hull[k]); t > areaJ) {
          areaJ = t;
          bestJ = j;
        }
      }
      std::size_t bestL = (k + 1) % n;
      double areaL = triangle(hull[i], hull[bestL], hull[k]);
      for (std::size_t l = k + 2; l < n + i; ++l) {
        if (const double t = triangle(hull[i], hull[l % n], hull[k]); t > areaL) {
          areaL = t;
          bestL = l % n;
        }
      }
      if (bestL == i) {
        continue;
      }
      const double area = areaJ + areaL;
      if (area > bestArea) {
        bestArea = area;
        best = {i, bestJ, k, bestL};
      }
    }
  }
  if (bestArea < 64.0) {
    return std::nullopt;
  }
  return std::array<TVec, 4>{hull[best[0]], hull[best[1]], hull[best[2]], hull[best[3]]};
}

// The joined window as bit rows, `words` words a row, bit i of word k being column 32k + i:
// set where a dark pixel of the window lies within `gap` along the row and within `gap` down
// the column (a square of side 2 · gap + 1 around it), so that modules up to 2 · gap apart
// touch. Whole words throughout: a few operations per 32 pixels and gap.
class TJoinedWindow final {
 public:
  TJoinedWindow(const Common::TBitMatrix& image, int left, int top, int width, int height, int gap)
      : FWidth(width), FHeight(height), FWords((width + 31) / 32) {
    const auto words = static_cast<std::size_t>(FWords);
    std::vector<std::uint32_t> across(words * static_cast<std::size_t>(height));
    std::vector<std::uint32_t> scratch(words);
    for (int y = 0; y < height; ++y) {
      const std::span<std::uint32_t> row(across.data() + static_cast<std::size_t>(y) * words,
                                         words);
      copyRow(image, left, top + y, row);
      for (int step = 0; step < gap; ++step) {
        widenByOne(row, scratch);
      }
    }
    FBits.assign(across.size(), 0u);
    for (int y = 0; y < height; ++y) {
      std::uint32_t* out = FBits.data() + static_cast<std::size_t>(y) * words;
      for (int from = std::max(y - gap, 0); from <= std::min(y + gap, height - 1); ++from) {
        const std::uint32_t* in = across.data() + static_cast<std::size_t>(from) * words;
        for (std::size_t k = 0; k < words; ++k) {
          out[k] |= in[k];
        }
      }
    }
  }

  [[nodiscard]] int width() const noexcept { return FWidth; }

  [[nodiscard]] int height() const noexcept { return FHeight; }

  // Row y's runs of set bits, first and last column, left to right.
  void runsOf(int y, std::vector<std::pair<int, int>>& runs) const {
    const std::uint32_t* row =
        FBits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWords);
    int start = -1;
    for (int k = 0; k < FWords; ++k) {
      const std::uint32_t word = row[k];
      int bit = 0;
      while (bit < 32) {
        // Looking for the next set bit outside a run, the next clear one inside.
        const std::uint32_t rest = (start < 0 ? word : ~word) >> bit;
        if (rest == 0) {
          break;
        }
        bit += std::countr_zero(rest);
        if (start < 0) {
          start = 32 * k + bit;
        } else {
          runs.emplace_back(start, 32 * k + bit - 1);
          start = -1;
        }
      }
    }
    if (start >= 0) {
      runs.emplace_back(start, FWidth - 1);
    }
  }

 private:
  // The window's part of picture row y, nothing beyond its width.
  void copyRow(const Common::TBitMatrix& image, int left, int y, std::span<std::uint32_t> row) {
    const std::span<const std::uint32_t> bits = image.bits();
    const std::size_t rowStart =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(image.rowSize());
    const int shift = left & 31;
    for (int k = 0; k < FWords; ++k) {
      const int w = (left >> 5) + k;
      std::uint32_t word = bits[rowStart + static_cast<std::size_t>(w)] >> shift;
      if (shift != 0 && w + 1 < image.rowSize()) {
        word |= bits[rowStart + static_cast<std::size_t>(w) + 1] << (32 - shift);
      }
      row[static_cast<std::size_t>(k)] = word;
    }
    clearBeyondWidth(row);
  }

  // Each set bit spread to its left and right neighbours, within the window.
  void widenByOne(std::span<std::uint32_t> row, std::vector<std::uint32_t>& scratch) const {
    std::copy(row.begin(), row.end(), scratch.begin());
    const std::size_t words = row.size();
    for (std::size_t k = 0; k < words; ++k) {
      const std::uint32_t word = scratch[k];
      const std::uint32_t below = k > 0 ? scratch[k - 1] >> 31 : 0u;
      const std::uint32_t above = k + 1 < words ? scratch[k + 1] << 31 : 0u;
      row[k] = word | (word << 1) | below | (word >> 1) | above;
    }
    clearBeyondWidth(row);
  }

  void clearBeyondWidth(std::span<std::uint32_t> row) const {
    if (const int used = FWidth & 31; used != 0) {
      row.back() &= (1u << used) - 1u;
    }
  }

  int FWidth;
  int FHeight;
  int FWords;
  std::vector<std::uint32_t> FBits;
};

// The root of `run` in the union-find forest of runs, halving the path on the way.
int rootOf(std::vector<int>& parent, int run) {
  while (parent[static_cast<std::size_t>(run)] != run) {
    const auto at = static_cast<std::size_t>(run);
    parent[at] = parent[static_cast<std::size_t>(parent[at])];
    run = parent[at];
  }
  return run;
}

// The window's 4-connected blobs as runs: run i lies on row rowOf[i], and runs of one blob share
// a root. Runs on neighbouring rows that overlap in a column touch.
struct TBlobRuns {
  std::vector<std::pair<int, int>> runs;
  std::vector<int> rowOf;
  std::vector<int> parent;
};

TBlobRuns blobRuns(const TJoinedWindow& joined) {
  TBlobRuns blobs;
  std::size_t previousFirst = 0;
  for (int y = 0; y < joined.height(); ++y) {
    const std::size_t first = blobs.runs.size();
    joined.runsOf(y, blobs.runs);
    for (std::size_t i = first; i < blobs.runs.size(); ++i) {
      blobs.rowOf.push_back(y);
      blobs.parent.push_back(static_cast<int>(i));
    }
    // Both rows' runs are in column order: walk them together.
    std::size_t above = previousFirst;
    std::size_t here = first;
    while (above < first && here < blobs.runs.size()) {
      const auto [aboveStart, aboveEnd] = blobs.runs[above];
      const auto [hereStart, hereEnd] = blobs.runs[here];
      if (aboveStart <= hereEnd && hereStart <= aboveEnd) {
        const int a = rootOf(blobs.parent, static_cast<int>(above));
        const int b = rootOf(blobs.parent, static_cast<int>(here));
        blobs.parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
      }
      if (aboveEnd < hereEnd) {
        ++above;
      } else {
        ++here;
      }
    }
    previousFirst = first;
  }
  return blobs;
}

// Each row's leftmost and rightmost pixel of the blob with most pixels in the middle two thirds
// of the window (a larger shape reaching in from the scene around the symbol loses to it), the
// first in reading order among equals: all its convex hull needs.
std::vector<TVec> middleBlobRowEnds(const TJoinedWindow& joined) {
  const int width = joined.width();
  const int height = joined.height();
  TBlobRuns blobs = blobRuns(joined);
  const std::size_t count = blobs.runs.size();
  // Roots are a blob's first run in reading order, since unions keep the lower index.
  std::vector<std::int64_t> middlePixels(count, 0);
  const int middleLeft = (width + 2) / 3;
  const int middleRight = (2 * width + 2) / 3;
  for (std::size_t i = 0; i < count; ++i) {
    const int y = blobs.rowOf[i];
    if (3 * y < height || 3 * y >= 2 * height) {
      continue;
    }
    const auto [start, end] = blobs.runs[i];
    const int overlap = std::min(end + 1, middleRight) - std::max(start, middleLeft);
    if (overlap > 0) {
      middlePixels[static_cast<std::size_t>(rootOf(blobs.parent, static_cast<int>(i)))] += overlap;
    }
  }
  int best = -1;
  for (std::size_t root = 0; root < count; ++root) {
    if (middlePixels[root] > (best < 0 ? 0 : middlePixels[static_cast<std::size_t>(best)])) {
      best = static_cast<int>(root);
    }
  }
  std::vector<TVec> points;
  if (best < 0) {
    return points;
  }
  std::vector<std::pair<int, int>> ends(static_cast<std::size_t>(height), {width, -1});
  for (std::size_t i = 0; i < count; ++i) {
    if (rootOf(blobs.parent, static_cast<int>(i)) == best) {
      auto& [first, last] = ends[static_cast<std::size_t>(blobs.rowOf[i])];
      first = std::min(first, blobs.runs[i].first);
      last = std::max(last, blobs.runs[i].second);
    }
  }
  for (int row = 0; row < height; ++row) {
    const auto [first, last] = ends[static_cast<std::size_t>(row)];
    if (last >= 0) {
      points.push_back({static_cast<double>(first), static_cast<double>(row)});
      points.push_back({static_cast<double>(last), static_cast<double>(row)});
    }
  }
  return points;
}

}  // namespace

std::optional<std::array<TOutlinePoint, 4>> blobQuadrilateral(const Common::TBitMatrix& image,
                                                              int left, int top, int right,
                                                              int bottom, int gap) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width() - 1);
  bottom = std::min(bottom, image.height() - 1);
  if (right - left < 8 || bottom - top < 8 || gap < 0 ||
      std::int64_t{right - left + 1} * (bottom - top + 1) > kMaxBlobWindowPixels) {
    return std::nullopt;
  }
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  const TJoinedWindow joined(image, left, top, width, height, gap);
  const std::vector<TVec> hull = simplifyHull(convexHull(middleBlobRowEnds(joined)));
  const std::optional<std::array<TVec, 4>> quad = largestQuadrilateral(hull);
  if (!quad) {
    return std::nullopt;
  }
  // Back to picture coordinates, and in by the gap the joining added.
  const TVec centre = ((*quad)[0] + (*quad)[1] + (*quad)[2] + (*quad)[3]) * 0.25;
  std::array<TOutlinePoint, 4> corners{};
  for (std::size_t i = 0; i < 4; ++i) {
    const TVec d = centre - (*quad)[i];
    const TVec p =
        (*quad)[i] + d * (std::min(gap * 1.4, 0.5 * length(d)) / std::max(length(d), 1.0));
    corners[i] = {static_cast<float>(p.x + left + 0.5), static_cast<float>(p.y + top + 0.5)};
  }
  return corners;
}

}  // namespace tavoli::Datamatrix::Internal
