#include "engine/Datamatrix/Photo/FinderL.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/Datamatrix/Internal/HullQuadrilateral.h"
#include "engine/Datamatrix/Internal/OutlineVector.h"
#include "engine/Datamatrix/Internal/WindowBlobs.h"

namespace tavoli::Datamatrix::Photo {
namespace {

using Internal::TVec;

// The largest window searched: a whole photo of 24 megapixels, whose runs take a few dozen
// bytes each.
constexpr std::int64_t kMaxWindowPixels = std::int64_t{24} << 20;
// The shortest L edge: ten modules of a pixel and a half.
constexpr int kMinSide = 14;
// Shapes are gathered from every other row: half the work, and an L edge at least two pixels
// thick still shows in one of them.
constexpr int kRowStep = 2;
// The share of an L edge's samples that must be dark just inside it; print flaws and a
// binarizer's ragged edge leave a few light.
constexpr double kMinSolid = 0.8;
// Samples along each L edge, and the depths inside it they are taken at, in pixels: the best
// depth counts, as the hull's edge lies on the outermost pixels and a module may be thin.
constexpr int kSolidSamples = 24;
constexpr std::array<double, 4> kDepths{0.5, 1.0, 2.0, 3.0};
// The most one L edge may be longer than the other (rectangles are up to 48 × 16, plus slant),
// and the least sine of the angle between them.
constexpr double kMaxSideRatio = 4.5;
constexpr double kMinSine = 0.5;
// How near the hull's own fourth corner must lie to the parallelogram's, in shares of the
// shorter L edge, to be taken instead.
constexpr double kFourthCornerTolerance = 0.08;

struct TShape {
  int root = 0;  // its first run, then its index among the shapes
  std::int64_t pixels = 0;
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
};

class TDarkSampler {
 public:
  TDarkSampler(const Common::TBitMatrix& image) : FImage(image) {}

  bool dark(TVec p) const {
    if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < FImage.width() && p.y < FImage.height())) {
      return false;
    }
    return FImage.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // The share of samples along a → b, clear of its ends, dark at the best of kDepths towards
  // `inward` (a unit vector).
  double solidShare(TVec a, TVec b, TVec inward) const {
    double best = 0.0;
    for (const double depth : kDepths) {
      int darkCount = 0;
      for (int k = 0; k < kSolidSamples; ++k) {
        const double t = 0.08 + 0.84 * k / (kSolidSamples - 1);
        darkCount += dark(a + (b - a) * t + inward * depth) ? 1 : 0;
      }
      best = std::max(best, static_cast<double>(darkCount) / kSolidSamples);
    }
    return best;
  }

 private:
  const Common::TBitMatrix& FImage;
};

// The unit normal of a → b that points towards `centre`.
TVec inwardNormal(TVec a, TVec b, TVec centre) {
  const TVec along = (b - a) * (1.0 / std::max(Internal::length(b - a), 1e-9));
  TVec normal{-along.y, along.x};
  if (Internal::dot(normal, centre - a) < 0.0) {
    normal = normal * -1.0;
  }
  return normal;
}

// The rough outline of the L on `quad` (picture coordinates, in hull order), if two of its
// sides meeting at a corner are solid: the corner whose sides are the most solid.
std::optional<TRoughOutline> outlineOfL(const TDarkSampler& sampler,
                                        const std::array<TVec, 4>& quad) {
  const TVec centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25;
  double bestScore = kMinSolid;
  std::optional<TRoughOutline> best;
  for (std::size_t i = 0; i < 4; ++i) {
    const TVec corner = quad[i];
    const TVec a = quad[(i + 3) % 4];
    const TVec b = quad[(i + 1) % 4];
    const double la = Internal::length(a - corner);
    const double lb = Internal::length(b - corner);
    if (la < kMinSide || lb < kMinSide || la > kMaxSideRatio * lb || lb > kMaxSideRatio * la) {
      continue;
    }
    const double sine =
        std::abs((a.x - corner.x) * (b.y - corner.y) - (a.y - corner.y) * (b.x - corner.x)) /
        (la * lb);
    if (sine < kMinSine) {
      continue;
    }
    const double score = std::min(sampler.solidShare(corner, a, inwardNormal(corner, a, centre)),
                                  sampler.solidShare(corner, b, inwardNormal(corner, b, centre)));
    if (score < bestScore) {
      continue;
    }
    bestScore = score;
    const TVec parallelogram = a + b - corner;
    const TVec opposite = quad[(i + 2) % 4];
    const TVec fourth =
        Internal::length(opposite - parallelogram) <= kFourthCornerTolerance * std::min(la, lb)
            ? opposite
            : parallelogram;
    const auto point = [](TVec p) {
      return Internal::TOutlinePoint{static_cast<float>(p.x), static_cast<float>(p.y)};
    };
    best = TRoughOutline{point(a), point(corner), point(b), point(fourth)};
  }
  return best;
}

}  // namespace

std::vector<TRoughOutline> findFinderLs(const Common::TBitMatrix& image, int left, int top,
                                        int right, int bottom, std::size_t maxCount) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width() - 1);
  bottom = std::min(bottom, image.height() - 1);
  if (right - left < 8 || bottom - top < 8 || maxCount == 0 ||
      std::int64_t{right - left + 1} * (bottom - top + 1) > kMaxWindowPixels) {
    return {};
  }
  const int width = right - left + 1;
  const int height = (bottom - top) / kRowStep + 1;
  const Internal::TJoinedWindow window(image, left, top, width, height, 0, kRowStep);
  Internal::TBlobRuns blobs = Internal::blobRuns(window);
  const std::size_t count = blobs.runs.size();
  // Each run's shape, numbered in the order the shapes' first runs come.
  std::vector<int> shapeOfRun(count);
  std::vector<TShape> shapes;
  for (std::size_t i = 0; i < count; ++i) {
    const auto root = static_cast<std::size_t>(Internal::rootOf(blobs.parent, static_cast<int>(i)));
    if (root == i) {
      shapeOfRun[i] = static_cast<int>(shapes.size());
      shapes.push_back({.root = static_cast<int>(i),
                        .left = blobs.runs[i].first,
                        .top = blobs.rowOf[i],
                        .right = blobs.runs[i].second,
                        .bottom = blobs.rowOf[i]});
    } else {
      shapeOfRun[i] = shapeOfRun[root];
    }
    TShape& shape = shapes[static_cast<std::size_t>(shapeOfRun[i])];
    const auto [first, last] = blobs.runs[i];
    shape.pixels += last - first + 1;
    shape.left = std::min(shape.left, first);
    shape.right = std::max(shape.right, last);
    shape.bottom = std::max(shape.bottom, blobs.rowOf[i]);
  }
  // Shapes that could hold an L and lie wholly inside the window: one cut by the window's side
  // is the scene around, or a symbol better seen from a window of its own. An L with the
  // modules that touch it fills at most about three quarters of its box; a solid blot more.
  std::vector<TShape> kept;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    TShape shape = shapes[k];
    shape.root = static_cast<int>(k);
    const int boxWidth = shape.right - shape.left + 1;
    const int boxHeight = (shape.bottom - shape.top + 1) * kRowStep;
    if (std::max(boxWidth, boxHeight) > kMinSide &&
        std::max(boxWidth, boxHeight) <= kMaxSideRatio * std::min(boxWidth, boxHeight) &&
        shape.pixels * kRowStep * 10 <= std::int64_t{boxWidth} * boxHeight * 9 && shape.left > 0 &&
        shape.top > 0 && shape.right < width - 1 && shape.bottom < height - 1) {
      kept.push_back(shape);
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const TShape& a, const TShape& b) { return a.pixels > b.pixels; });
  if (kept.size() > maxCount) {
    kept.resize(maxCount);
  }
  // The runs of each kept shape, in reading order, gathered in one pass.
  std::vector<int> keptIndex(shapes.size(), -1);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    keptIndex[static_cast<std::size_t>(kept[k].root)] = static_cast<int>(k);
  }
  std::vector<std::size_t> firstRun(kept.size() + 1, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (const int k = keptIndex[static_cast<std::size_t>(shapeOfRun[i])]; k >= 0) {
      ++firstRun[static_cast<std::size_t>(k) + 1];
    }
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    firstRun[k + 1] += firstRun[k];
  }
  std::vector<std::size_t> runsOfShapes(firstRun.back());
  std::vector<std::size_t> filled(firstRun.begin(), firstRun.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (const int k = keptIndex[static_cast<std::size_t>(shapeOfRun[i])]; k >= 0) {
      runsOfShapes[filled[static_cast<std::size_t>(k)]++] = i;
    }
  }

  const TDarkSampler sampler(image);
  std::vector<TRoughOutline> outlines;
  std::vector<TVec> points;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    // The hull needs only each row's outermost pixels, their outer sides; a shape's runs come
    // row by row.
    points.clear();
    for (std::size_t r = firstRun[k]; r < firstRun[k + 1];) {
      const int row = blobs.rowOf[runsOfShapes[r]];
      int first = blobs.runs[runsOfShapes[r]].first;
      int last = blobs.runs[runsOfShapes[r]].second;
      for (++r; r < firstRun[k + 1] && blobs.rowOf[runsOfShapes[r]] == row; ++r) {
        last = std::max(last, blobs.runs[runsOfShapes[r]].second);
      }
      const double y = top + row * kRowStep;
      const double x0 = left + first;
      const double x1 = left + last + 1;
      points.insert(points.end(), {{x0, y}, {x0, y + 1.0}, {x1, y}, {x1, y + 1.0}});
    }
    const std::optional<std::array<TVec, 4>> quad =
        Internal::largestQuadrilateral(Internal::simplifyHull(Internal::convexHull(points)));
    if (quad) {
      if (std::optional<TRoughOutline> outline = outlineOfL(sampler, *quad)) {
        outlines.push_back(*outline);
      }
    }
  }
  return outlines;
}

}  // namespace tavoli::Datamatrix::Photo
