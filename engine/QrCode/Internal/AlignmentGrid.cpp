#include "engine/QrCode/Internal/AlignmentGrid.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/QrCode/Internal/AlignmentPatternFinder.h"
#include "engine/QrCode/Internal/Version.h"

namespace tavoli::QrCode::Internal {
namespace {

struct TAnchor {
  float x = 0.0f;
  float y = 0.0f;
  // How far the pattern was found from where the corner map puts it (zero when not found).
  float dx = 0.0f;
  float dy = 0.0f;
  bool found = false;
};

std::array<float, 2> mapped(const Common::TPerspectiveTransform& transform, float x, float y) {
  std::array<float, 2> point{x, y};
  transform.transformPoints(point);
  return point;
}

// The alignment pattern nearest (x, y) within `reach` pixels, or nothing.
std::optional<std::array<float, 2>> searchNear(const Common::TBitMatrix& image, float x, float y,
                                               float reach, float moduleSize) {
  if (!(std::isfinite(x) && std::isfinite(y))) {
    return std::nullopt;
  }
  const float left = std::max(0.0f, std::floor(x - reach));
  const float top = std::max(0.0f, std::floor(y - reach));
  const float right = std::min(static_cast<float>(image.width() - 1), std::ceil(x + reach));
  const float bottom = std::min(static_cast<float>(image.height() - 1), std::ceil(y + reach));
  if (!(right - left >= 3.0f * moduleSize && bottom - top >= 3.0f * moduleSize)) {
    return std::nullopt;
  }
  TAlignmentPatternFinder finder(image, static_cast<int>(left), static_cast<int>(top),
                                 static_cast<int>(right - left), static_cast<int>(bottom - top),
                                 moduleSize, {});
  const IAlignmentPatternPtr pattern = finder.find();
  if (!pattern) {
    return std::nullopt;
  }
  return std::array<float, 2>{pattern->x(), pattern->y()};
}

// Where each alignment pattern of the n × n grid (centres in modules) lies in the picture, row
// after row: found near where the corner map and its found neighbours put it, or that guess.
std::vector<TAnchor> locateAnchors(const Common::TBitMatrix& image,
                                   const Common::TPerspectiveTransform& corners,
                                   std::span<const int> centres, float moduleSize) {
  const std::size_t n = centres.size();
  std::vector<TAnchor> anchors(n * n);
  const auto at = [&](std::size_t i, std::size_t j) -> TAnchor& {
    return anchors[j * n + i];
  };
  // Top-left first, by anti-diagonals, so that each pattern's neighbours above and to the left
  // are placed before it.
  for (std::size_t sum = 0; sum <= 2 * (n - 1); ++sum) {
    for (std::size_t j = 0; j < n; ++j) {
      if (sum < j || sum - j >= n) {
        continue;
      }
      const std::size_t i = sum - j;
      TAnchor& anchor = at(i, j);
      const auto [px, py] = mapped(corners, static_cast<float>(centres[i]) + 0.5f,
                                   static_cast<float>(centres[j]) + 0.5f);
      const bool finderCorner =
          (i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0);
      float dx = 0.0f;
      float dy = 0.0f;
      int known = 0;
      for (const auto& [ni, nj] :
           {std::array<std::size_t, 2>{i - 1, j}, std::array<std::size_t, 2>{i, j - 1},
            std::array<std::size_t, 2>{i - 1, j - 1}}) {
        // An index below zero wrapped around to a large one.
        if (ni < n && nj < n && at(ni, nj).found) {
          dx += at(ni, nj).dx;
          dy += at(ni, nj).dy;
          ++known;
        }
      }
      if (known > 0) {
        dx /= static_cast<float>(known);
        dy /= static_cast<float>(known);
      }
      anchor.x = px + dx;
      anchor.y = py + dy;
      if (finderCorner) {
        // The corner map is anchored on the finder patterns: right next to them it is exact.
        anchor.x = px;
        anchor.y = py;
        continue;
      }
      if (const auto found = searchNear(image, anchor.x, anchor.y, 3.0f * moduleSize, moduleSize)) {
        anchor.x = (*found)[0];
        anchor.y = (*found)[1];
        anchor.dx = anchor.x - px;
        anchor.dy = anchor.y - py;
        anchor.found = true;
      }
    }
  }

  return anchors;
}

// The modules sampled cell by cell, each cell between four neighbouring anchors mapped through
// its own perspective; nullopt when a module falls off the picture.
std::optional<Common::TBitMatrix> sampleCells(const Common::TBitMatrix& image,
                                              std::span<const TAnchor> anchors,
                                              std::span<const int> centres, int dimension) {
  const std::size_t n = centres.size();
  Common::TBitMatrix bits(dimension);
  std::vector<float> points(2 * static_cast<std::size_t>(dimension));
  for (std::size_t cj = 0; cj + 1 < n; ++cj) {
    const int y0 = cj == 0 ? 0 : centres[cj];
    const int y1 = cj + 2 == n ? dimension : centres[cj + 1];
    for (std::size_t ci = 0; ci + 1 < n; ++ci) {
      const int x0 = ci == 0 ? 0 : centres[ci];
      const int x1 = ci + 2 == n ? dimension : centres[ci + 1];
      const TAnchor& a = anchors[cj * n + ci];
      const TAnchor& b = anchors[cj * n + ci + 1];
      const TAnchor& c = anchors[(cj + 1) * n + ci + 1];
      const TAnchor& d = anchors[(cj + 1) * n + ci];
      const float u0 = static_cast<float>(centres[ci]) + 0.5f;
      const float u1 = static_cast<float>(centres[ci + 1]) + 0.5f;
      const float v0 = static_cast<float>(centres[cj]) + 0.5f;
      const float v1 = static_cast<float>(centres[cj + 1]) + 0.5f;
      const Common::TPerspectiveTransform cell =
          Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
              u0, v0, u1, v0, u1, v1, u0, v1, a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
      for (int y = y0; y < y1; ++y) {
        const std::span<float> row(points.data(), 2 * static_cast<std::size_t>(x1 - x0));
        for (int x = x0; x < x1; ++x) {
          row[2 * static_cast<std::size_t>(x - x0)] = static_cast<float>(x) + 0.5f;
          row[2 * static_cast<std::size_t>(x - x0) + 1] = static_cast<float>(y) + 0.5f;
        }
        cell.transformPoints(row);
        for (int x = x0; x < x1; ++x) {
          const float px = row[2 * static_cast<std::size_t>(x - x0)];
          const float py = row[2 * static_cast<std::size_t>(x - x0) + 1];
          // The comparisons also refuse NaN; a module just past the edge reads as light.
          if (!(px >= -1.0f && py >= -1.0f && px <= static_cast<float>(image.width()) &&
                py <= static_cast<float>(image.height()))) {
            return std::nullopt;
          }
          const int ix = static_cast<int>(px);
          const int iy = static_cast<int>(py);
          if (ix >= 0 && iy >= 0 && ix < image.width() && iy < image.height() &&
              image.getBit(ix, iy)) {
            bits.setBit(x, y, true);
          }
        }
      }
    }
  }
  return bits;
}

}  // namespace

std::optional<Common::TBitMatrix> sampleAlignmentGrid(const Common::TBitMatrix& image,
                                                      const Common::TPerspectiveTransform& corners,
                                                      int dimension, float moduleSize) {
  const TVersion* version = TVersion::getProvisionalVersionForDimension(dimension);
  if (version == nullptr || !(moduleSize >= 1.0f)) {
    return std::nullopt;
  }
  const std::span<const int> centres = version->alignmentPatternCenters();
  if (centres.size() < 3) {
    return std::nullopt;
  }
  const std::vector<TAnchor> anchors = locateAnchors(image, corners, centres, moduleSize);
  return sampleCells(image, anchors, centres, dimension);
}

}  // namespace tavoli::QrCode::Internal
