#include "engine/Datamatrix/Internal/SymbolOutline.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/Common/GridSampler.h"
#include "engine/Common/PerspectiveTransform.h"

namespace tavoli::Datamatrix::Internal {
namespace {

struct TVec {
  double x;
  double y;
};

TVec operator+(TVec a, TVec b) {
  return {a.x + b.x, a.y + b.y};
}

TVec operator-(TVec a, TVec b) {
  return {a.x - b.x, a.y - b.y};
}

TVec operator*(TVec a, double s) {
  return {a.x * s, a.y * s};
}

double dot(TVec a, TVec b) {
  return a.x * b.x + a.y * b.y;
}

double length(TVec a) {
  return std::sqrt(dot(a, a));
}

TVec toVec(TOutlinePoint p) {
  return {p.x, p.y};
}

// A straight line through `point` along the unit vector `direction`.
struct TLine {
  TVec point;
  TVec direction;
};

// Columns × rows of every ECC 200 symbol; a rectangle is wider than high in its own frame.
constexpr std::array<std::pair<int, int>, 30> kSizes = {{
    {10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},   {20, 20},   {22, 22},   {24, 24},
    {26, 26}, {32, 32}, {36, 36}, {40, 40}, {44, 44},   {48, 48},   {52, 52},   {64, 64},
    {72, 72}, {80, 80}, {88, 88}, {96, 96}, {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {18, 8},  {32, 8},  {26, 12}, {36, 12}, {36, 16},   {48, 16},
}};

// Edge samples per edge, and the share of the edge kept clear of each corner.
constexpr int kMaxSamples = 64;
constexpr double kCornerMargin = 0.08;
// Modules must be at least this many pixels for the picture to show them.
constexpr double kMinModule = 1.5;
// Sizes whose borders disagree with the picture in more than this share of modules are noise.
constexpr double kMaxBorderMismatch = 0.2;

class TOutlineFitter {
 public:
  explicit TOutlineFitter(const Common::TBitMatrix& image) : FImage(image) {}

  // Dark at the continuous position p; outside the picture is light.
  [[nodiscard]] bool dark(TVec p) const {
    if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < FImage.width() && p.y < FImage.height())) {
      return false;
    }
    return FImage.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // Colour changes met along a → b in half-pixel steps.
  [[nodiscard]] int changesAlong(TVec a, TVec b) const {
    const double len = length(b - a);
    const int steps = static_cast<int>(len * 2.0);
    int changes = 0;
    bool last = dark(a);
    for (int i = 1; i <= steps; ++i) {
      const bool now = dark(a + (b - a) * (static_cast<double>(i) / steps));
      changes += now != last ? 1 : 0;
      last = now;
    }
    return changes;
  }

  // The line of the edge a → b whose outside lies along `outward`: the first dark position met
  // walking in from reachOut outside to reachIn inside, at evenly spaced points of the edge,
  // keeping the outermost (to within half a module) twice over.
  [[nodiscard]] std::optional<TLine> fitEdge(TVec a, TVec b, TVec outward, double module) const {
    const double len = length(b - a);
    const int samples = std::clamp(static_cast<int>(len / 2.0), 8, kMaxSamples);
    const double reachOut = module + 3.0;
    const double reachIn = 1.5 * module + 3.0;
    std::vector<TVec> points;
    points.reserve(static_cast<std::size_t>(samples));
    for (int k = 0; k < samples; ++k) {
      const double t = kCornerMargin + (1.0 - 2.0 * kCornerMargin) * k / (samples - 1);
      const TVec base = a + (b - a) * t;
      for (double s = reachOut; s >= -reachIn; s -= 0.5) {
        if (dark(base + outward * s)) {
          points.push_back(base + outward * (s + 0.25));
          break;
        }
      }
    }
    std::optional<TLine> line;
    for (int round = 0; round < 3; ++round) {
      if (points.size() < 4) {
        return std::nullopt;
      }
      line = fitLine(points);
      if (!line) {
        return std::nullopt;
      }
      TVec normal{-line->direction.y, line->direction.x};
      if (dot(normal, outward) < 0.0) {
        normal = normal * -1.0;
      }
      std::vector<double> offsets;
      offsets.reserve(points.size());
      for (const TVec& p : points) {
        offsets.push_back(dot(p - line->point, normal));
      }
      std::vector<double> sorted = offsets;
      const auto high = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 4 / 5);
      std::nth_element(sorted.begin(), high, sorted.end());
      const double keepFrom = *high - 0.5 * module;
      std::vector<TVec> kept;
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (offsets[i] >= keepFrom) {
          kept.push_back(points[i]);
        }
      }
      if (kept.size() == points.size()) {
        break;
      }
      points = std::move(kept);
    }
    if (points.size() < 4) {
      return std::nullopt;
    }
    return fitLine(points);
  }

 private:
  // The total least-squares line: through the centroid along the principal axis.
  [[nodiscard]] static std::optional<TLine> fitLine(const std::vector<TVec>& points) {
    TVec centre{0.0, 0.0};
    for (const TVec& p : points) {
      centre = centre + p;
    }
    centre = centre * (1.0 / static_cast<double>(points.size()));
    double sxx = 0.0;
    double sxy = 0.0;
    double syy = 0.0;
    for (const TVec& p : points) {
      const TVec d = p - centre;
      sxx += d.x * d.x;
      sxy += d.x * d.y;
      syy += d.y * d.y;
    }
    const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    const TVec direction{std::cos(angle), std::sin(angle)};
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) {
      return std::nullopt;
    }
    return TLine{centre, direction};
  }

  const Common::TBitMatrix& FImage;
};

std::optional<TVec> intersect(const TLine& l1, const TLine& l2) {
  const double det = l1.direction.x * l2.direction.y - l1.direction.y * l2.direction.x;
  // Edges of one symbol meet at a clear angle; nearly parallel lines are a failed fit.
  if (std::abs(det) < 0.2) {
    return std::nullopt;
  }
  const TVec d = l2.point - l1.point;
  const double t = (d.x * l2.direction.y - d.y * l2.direction.x) / det;
  const TVec p = l1.point + l1.direction * t;
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    return std::nullopt;
  }
  return p;
}

// The share of border modules (solid left column and bottom row, alternating top row and right
// column) that the picture shows wrongly for a columns × rows grid between the corners.
double borderMismatch(const TOutlineFitter& fitter, const Common::TPerspectiveTransform& transform,
                      int columns, int rows) {
  int wrong = 0;
  int total = 0;
  const auto check = [&](int column, int row, bool expectDark) {
    std::array<float, 2> point{static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f};
    transform.transformPoints(point);
    wrong += fitter.dark({point[0], point[1]}) != expectDark ? 1 : 0;
    ++total;
  };
  for (int column = 0; column < columns; ++column) {
    check(column, 0, column % 2 == 0);
    check(column, rows - 1, true);
  }
  for (int row = 1; row < rows - 1; ++row) {
    check(0, row, true);
    check(columns - 1, row, (rows - 1 - row) % 2 == 0);
  }
  return static_cast<double>(wrong) / total;
}

}  // namespace

std::vector<TOutlinedGrid> outlinedGrids(const Common::TBitMatrix& image,
                                         const TOutlineCorners& rough, std::size_t maxGrids) {
  const TOutlineFitter fitter(image);
  const TVec topLeft = toVec(rough.topLeft);
  const TVec bottomLeft = toVec(rough.bottomLeft);
  const TVec bottomRight = toVec(rough.bottomRight);
  const TVec topRight = toVec(rough.topRight);
  const TVec centre = (topLeft + bottomLeft + bottomRight + topRight) * 0.25;
  const double topLength = length(topRight - topLeft);
  const double rightLength = length(topRight - bottomRight);
  if (!(topLength >= 8.0 && rightLength >= 8.0)) {
    return {};
  }
  // A module from the alternations along the timing edges, moved a pixel inwards.
  const auto inwards = [&](TVec p) {
    const TVec d = centre - p;
    return p + d * (1.0 / std::max(length(d), 1.0));
  };
  const int changes = std::max(fitter.changesAlong(inwards(topLeft), inwards(topRight)),
                               fitter.changesAlong(inwards(bottomRight), inwards(topRight)));
  const double module = std::clamp(std::max(topLength, rightLength) / (changes + 2), kMinModule,
                                   std::min(topLength, rightLength) / 8.0);

  const auto outwardOf = [&](TVec a, TVec b) {
    const TVec along = (b - a) * (1.0 / length(b - a));
    TVec normal{-along.y, along.x};
    if (dot(normal, (a + b) * 0.5 - centre) < 0.0) {
      normal = normal * -1.0;
    }
    return normal;
  };
  const std::optional<TLine> left =
      fitter.fitEdge(topLeft, bottomLeft, outwardOf(topLeft, bottomLeft), module);
  const std::optional<TLine> bottom =
      fitter.fitEdge(bottomLeft, bottomRight, outwardOf(bottomLeft, bottomRight), module);
  const std::optional<TLine> right =
      fitter.fitEdge(bottomRight, topRight, outwardOf(bottomRight, topRight), module);
  const std::optional<TLine> top =
      fitter.fitEdge(topLeft, topRight, outwardOf(topLeft, topRight), module);
  if (!left || !bottom || !right || !top) {
    return {};
  }
  const std::optional<TVec> outerTopLeft = intersect(*left, *top);
  const std::optional<TVec> outerBottomLeft = intersect(*left, *bottom);
  const std::optional<TVec> outerBottomRight = intersect(*right, *bottom);
  const std::optional<TVec> outerTopRight = intersect(*right, *top);
  if (!outerTopLeft || !outerBottomLeft || !outerBottomRight || !outerTopRight) {
    return {};
  }
  const double columnsLength =
      0.5 * (length(*outerTopRight - *outerTopLeft) + length(*outerBottomRight - *outerBottomLeft));
  const double rowsLength =
      0.5 * (length(*outerBottomLeft - *outerTopLeft) + length(*outerBottomRight - *outerTopRight));
  const auto f = [](double v) {
    return static_cast<float>(v);
  };
  const TOutlineCorners corners{{f(outerTopLeft->x), f(outerTopLeft->y)},
                                {f(outerBottomLeft->x), f(outerBottomLeft->y)},
                                {f(outerBottomRight->x), f(outerBottomRight->y)},
                                {f(outerTopRight->x), f(outerTopRight->y)}};

  struct TCandidate {
    int columns;
    int rows;
    double mismatch;
  };

  std::vector<TCandidate> candidates;
  for (const auto& [columns, rows] : kSizes) {
    const double moduleX = columnsLength / columns;
    const double moduleY = rowsLength / rows;
    if (moduleX < kMinModule || moduleY < kMinModule || moduleX > 1.6 * moduleY ||
        moduleY > 1.6 * moduleX) {
      continue;
    }
    const Common::TPerspectiveTransform transform =
        Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
            0.0f, 0.0f, static_cast<float>(columns), 0.0f, static_cast<float>(columns),
            static_cast<float>(rows), 0.0f, static_cast<float>(rows), corners.topLeft.x,
            corners.topLeft.y, corners.topRight.x, corners.topRight.y, corners.bottomRight.x,
            corners.bottomRight.y, corners.bottomLeft.x, corners.bottomLeft.y);
    const double mismatch = borderMismatch(fitter, transform, columns, rows);
    if (mismatch <= kMaxBorderMismatch) {
      candidates.push_back({columns, rows, mismatch});
    }
  }
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const TCandidate& a, const TCandidate& b) { return a.mismatch < b.mismatch; });

  std::vector<TOutlinedGrid> grids;
  for (const TCandidate& candidate : candidates) {
    if (grids.size() >= maxGrids) {
      break;
    }
    const auto columns = static_cast<float>(candidate.columns);
    const auto rows = static_cast<float>(candidate.rows);
    std::optional<Common::TBitMatrix> bits = Common::TGridSampler::sampleGrid(
        image, candidate.columns, candidate.rows, 0.0f, 0.0f, columns, 0.0f, columns, rows, 0.0f,
        rows, corners.topLeft.x, corners.topLeft.y, corners.topRight.x, corners.topRight.y,
        corners.bottomRight.x, corners.bottomRight.y, corners.bottomLeft.x, corners.bottomLeft.y);
    if (bits) {
      grids.push_back({std::move(*bits), corners});
    }
  }
  return grids;
}

}  // namespace tavoli::Datamatrix::Internal
