#include "engine/Datamatrix/Internal/EdgeFitter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tavoli::Datamatrix::Internal {
namespace {

// Edge samples per edge, and the share of the edge kept clear of each corner.
constexpr int kMaxSamples = 64;
constexpr double kCornerMargin = 0.08;

// The total least-squares line: through the centroid along the principal axis.
std::optional<TLine> fitLine(const std::vector<TVec>& points) {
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

// The points of the outermost band half a module deep that holds at least three in ten of them,
// measured across `line` towards `outward`: a timing edge's light modules put their first dark
// a module in, and walks that met the scene outside a narrow quiet zone lie scattered further
// out.
std::vector<TVec> outermost(const std::vector<TVec>& points, const TLine& line, TVec outward,
                            double module) {
  TVec normal{-line.direction.y, line.direction.x};
  if (dot(normal, outward) < 0.0) {
    normal = normal * -1.0;
  }
  std::vector<double> offsets;
  offsets.reserve(points.size());
  for (const TVec& p : points) {
    offsets.push_back(dot(p - line.point, normal));
  }
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  const double depth = 0.5 * module;
  const std::size_t needed = std::max<std::size_t>(4, (3 * sorted.size() + 9) / 10);
  // The band's outer side at each offset from the outermost in, while it holds too few.
  double top = sorted.back();
  std::size_t low = sorted.size();
  for (std::size_t i = sorted.size(); i-- > 0;) {
    while (low > 0 && sorted[low - 1] >= sorted[i] - depth) {
      --low;
    }
    if (i + 1 - low >= needed) {
      top = sorted[i];
      break;
    }
  }
  std::vector<TVec> kept;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (offsets[i] >= top - depth && offsets[i] <= top + 0.25 * module) {
      kept.push_back(points[i]);
    }
  }
  return kept;
}

// The line through the outermost band of `points` (towards `outward`), refitted until the band
// keeps them all or three rounds have passed.
std::optional<TLine> fitBand(std::vector<TVec> points, TVec outward, double module) {
  for (int round = 0; round < 3; ++round) {
    if (points.size() < 4) {
      return std::nullopt;
    }
    const std::optional<TLine> line = fitLine(points);
    if (!line) {
      return std::nullopt;
    }
    std::vector<TVec> kept = outermost(points, *line, outward, module);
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

}  // namespace

bool TEdgeFitter::dark(TVec p) const {
  if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < FImage.width() && p.y < FImage.height())) {
    return false;
  }
  return FImage.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
}

int TEdgeFitter::changesAlong(TVec a, TVec b, int minRun) const {
  const double len = length(b - a);
  const int steps = static_cast<int>(len * 2.0);
  int changes = 0;
  bool settled = dark(a);
  int run = 0;
  for (int i = 1; i <= steps; ++i) {
    const bool now = dark(a + (b - a) * (static_cast<double>(i) / steps));
    run = now != settled ? run + 1 : 0;
    if (run >= minRun) {
      settled = now;
      run = 0;
      ++changes;
    }
  }
  return changes;
}

std::optional<TLine> TEdgeFitter::fitEdge(TVec a, TVec b, TVec outward, double module) const {
  const double len = length(b - a);
  const int samples = std::clamp(static_cast<int>(len / 2.0), 8, kMaxSamples);
  const double reachOut = module + 3.0;
  const double reachIn = 1.5 * module + 3.0;
  std::vector<TVec> points;
  points.reserve(static_cast<std::size_t>(samples));
  for (int k = 0; k < samples; ++k) {
    const double t = kCornerMargin + (1.0 - 2.0 * kCornerMargin) * k / (samples - 1);
    const TVec base = a + (b - a) * t;
    // Dark where the walk starts is the scene beyond a narrow quiet zone: the edge is the
    // first dark after light. A walk that meets no light is no evidence of the edge.
    bool seenLight = false;
    for (double s = reachOut; s >= -reachIn; s -= 0.5) {
      if (!dark(base + outward * s)) {
        seenLight = true;
      } else if (seenLight) {
        points.push_back(base + outward * (s + 0.25));
        break;
      }
    }
  }
  return fitBand(std::move(points), outward, module);
}

std::optional<TLine> TEdgeFitter::fitEdgeFromInside(TVec a, TVec b, TVec outward,
                                                    double module) const {
  const double len = length(b - a);
  const int samples = std::clamp(static_cast<int>(len / 2.0), 8, kMaxSamples);
  const double reachOut = module + 3.0;
  const double start = -0.5 * module;
  std::vector<TVec> points;
  points.reserve(static_cast<std::size_t>(samples));
  for (int k = 0; k < samples; ++k) {
    const double t = kCornerMargin + (1.0 - 2.0 * kCornerMargin) * k / (samples - 1);
    const TVec base = a + (b - a) * t;
    if (!dark(base + outward * start)) {
      continue;
    }
    for (double s = start + 0.5; s <= reachOut; s += 0.5) {
      if (!dark(base + outward * s)) {
        points.push_back(base + outward * (s - 0.25));
        break;
      }
    }
  }
  // Walks that ran on into the scene lie further out than the edge: the innermost band counts.
  return fitBand(std::move(points), outward * -1.0, module);
}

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

}  // namespace tavoli::Datamatrix::Internal
