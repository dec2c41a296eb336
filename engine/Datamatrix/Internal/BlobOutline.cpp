#include "engine/Datamatrix/Internal/BlobOutline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/Datamatrix/Internal/HullQuadrilateral.h"
#include "engine/Datamatrix/Internal/OutlineVector.h"
#include "engine/Datamatrix/Internal/WindowBlobs.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// The largest window searched for a blob: a symbol over 1400 pixels a side is rare, and the
// search's work and buffers grow with the window.
constexpr std::int64_t kMaxBlobWindowPixels = std::int64_t{2} << 20;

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