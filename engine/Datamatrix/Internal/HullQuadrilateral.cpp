/*
 * Reduces a cloud of points to four corners in steps that share no state and pass on a vertex list
 * whose order matters. The points are sorted and wrapped, the wrap loses its flattest vertices,
 * and each pair of non-adjacent vertices is then tried as a diagonal. Areas are compared doubled,
 * as cross products, so the limits 8 and 64 mean 4 and 32 square pixels.
 */
#include "engine/Datamatrix/Internal/HullQuadrilateral.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavoli::Datamatrix::Internal {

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
    // Popping on zero too, not just on a wrong turn, is what drops collinear and repeated points.
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0) {
      --k;
    }
    hull[k++] = p;
  }
  // The way back starts at the last point but one; `lower` keeps it from popping the finished
  // first chain.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) {
      --k;
    }
    hull[k++] = points[i];
  }
  // The way back ends on the first point again, so that copy is cut off.
  hull.resize(k - 1);
  return hull;
}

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
    // Stopping needs both conditions. The middle of (0,0), (4,1), (8,0) bends by exactly 8 and
    // still goes.
    if (least > kNegligibleTwiceArea && hull.size() <= kMaxVertices) {
      break;
    }
    hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(flattest));
  }
  return hull;
}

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
      // With the diagonal fixed, each side is maximised independently; this side wraps past the
      // end of the list.
      std::size_t bestL = (k + 1) % n;
      double areaL = triangle(hull[i], hull[bestL], hull[k]);
      for (std::size_t l = k + 2; l < n + i; ++l) {
        if (const double t = triangle(hull[i], hull[l % n], hull[k]); t > areaL) {
          areaL = t;
          bestL = l % n;
        }
      }
      // Only the diagonal from first to last vertex gets here: they are neighbours, with nothing
      // beyond.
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
}  // namespace tavoli::Datamatrix::Internal
