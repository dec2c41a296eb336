#include "engine/Datamatrix/Internal/SymbolOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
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
// The largest window searched for a blob: a symbol over 1400 pixels a side is rare, and the
// search's work and buffers grow with the window.
constexpr std::int64_t kMaxBlobWindowPixels = std::int64_t{2} << 20;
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

// The share of border modules that the picture shows wrongly for a columns × rows grid between
// the corners.
double borderMismatch(const TOutlineFitter& fitter, const Common::TPerspectiveTransform& transform,
                      int columns, int rows) {
  int wrong = 0;
  int total = 0;
  forEachBorderModule(columns, rows, [&](int column, int row, bool expectDark) {
    std::array<float, 2> point{static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f};
    transform.transformPoints(point);
    wrong +=
        fitter.dark({static_cast<double>(point[0]), static_cast<double>(point[1])}) != expectDark
            ? 1
            : 0;
    ++total;
  });
  return static_cast<double>(wrong) / total;
}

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
      for (std::size_t j = i + 1; j < k; ++j) {
        if (triangle(hull[i], hull[j], hull[k]) > triangle(hull[i], hull[bestJ], hull[k])) {
          bestJ = j;
        }
      }
      std::size_t bestL = (k + 1) % n;
      for (std::size_t l = k + 1; l < n + i; ++l) {
        if (triangle(hull[i], hull[l % n], hull[k]) > triangle(hull[i], hull[bestL], hull[k])) {
          bestL = l % n;
        }
      }
      if (bestL == i) {
        continue;
      }
      const double area =
          triangle(hull[i], hull[bestJ], hull[k]) + triangle(hull[i], hull[bestL], hull[k]);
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

}  // namespace

Common::TPerspectiveTransform modulesToPicture(const TOutlineCorners& corners, int columns,
                                               int rows) {
  const auto c = static_cast<float>(columns);
  const auto r = static_cast<float>(rows);
  return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      0.0f, 0.0f, c, 0.0f, c, r, 0.0f, r, corners.topLeft.x, corners.topLeft.y, corners.topRight.x,
      corners.topRight.y, corners.bottomRight.x, corners.bottomRight.y, corners.bottomLeft.x,
      corners.bottomLeft.y);
}

std::vector<TOutlinedGrid> outlinedGrids(const Common::TBitMatrix& image,
                                         const std::array<TOutlinePoint, 4>& rough,
                                         std::size_t maxGrids) {
  const TOutlineFitter fitter(image);
  std::array<TVec, 4> quad{toVec(rough[0]), toVec(rough[1]), toVec(rough[2]), toVec(rough[3])};
  const TVec centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(length(quad[(i + 1) % 4] - quad[i]) >= 8.0)) {
      return {};
    }
  }
  // A module from the alternations along the edges, moved a pixel inwards (two edges are solid
  // and count next to nothing).
  const auto inwards = [&](TVec p) {
    const TVec d = centre - p;
    return p + d * (1.0 / std::max(length(d), 1.0));
  };
  int changes = 0;
  double longest = 0.0;
  double shortest = 1e300;
  for (std::size_t i = 0; i < 4; ++i) {
    const TVec a = quad[i];
    const TVec b = quad[(i + 1) % 4];
    changes = std::max(changes, fitter.changesAlong(inwards(a), inwards(b)));
    longest = std::max(longest, length(b - a));
    shortest = std::min(shortest, length(b - a));
  }
  // Short edges bound the module from above, but never below the smallest module.
  const double module =
      std::clamp(longest / (changes + 2), kMinModule, std::max(kMinModule, shortest / 8.0));

  std::array<TLine, 4> edges{};
  for (std::size_t i = 0; i < 4; ++i) {
    const TVec a = quad[i];
    const TVec b = quad[(i + 1) % 4];
    const TVec along = (b - a) * (1.0 / length(b - a));
    TVec outward{-along.y, along.x};
    if (dot(outward, (a + b) * 0.5 - centre) < 0.0) {
      outward = outward * -1.0;
    }
    const std::optional<TLine> edge = fitter.fitEdge(a, b, outward, module);
    if (!edge) {
      return {};
    }
    edges[i] = *edge;
  }
  // Corner i joins edge i - 1 and edge i.
  std::array<TVec, 4> outer{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<TVec> corner = intersect(edges[(i + 3) % 4], edges[i]);
    if (!corner) {
      return {};
    }
    outer[i] = *corner;
  }
  // Clockwise on the screen (y down), as top-left, top-right, bottom-right, bottom-left are.
  double twiceArea = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    twiceArea += outer[i].x * outer[(i + 1) % 4].y - outer[(i + 1) % 4].x * outer[i].y;
  }
  if (twiceArea < 0.0) {
    std::swap(outer[1], outer[3]);
  }

  struct TCandidate {
    TOutlineCorners corners;
    int columns;
    int rows;
    double mismatch;
  };

  std::vector<TCandidate> candidates;
  const auto f = [](double v) {
    return static_cast<float>(v);
  };
  for (std::size_t turn = 0; turn < 4; ++turn) {
    const TVec topLeft = outer[turn];
    const TVec topRight = outer[(turn + 1) % 4];
    const TVec bottomRight = outer[(turn + 2) % 4];
    const TVec bottomLeft = outer[(turn + 3) % 4];
    const TOutlineCorners corners{{f(topLeft.x), f(topLeft.y)},
                                  {f(bottomLeft.x), f(bottomLeft.y)},
                                  {f(bottomRight.x), f(bottomRight.y)},
                                  {f(topRight.x), f(topRight.y)}};
    const double columnsLength =
        0.5 * (length(topRight - topLeft) + length(bottomRight - bottomLeft));
    const double rowsLength = 0.5 * (length(bottomLeft - topLeft) + length(bottomRight - topRight));
    for (const auto& [columns, rows] : kSizes) {
      const double moduleX = columnsLength / columns;
      const double moduleY = rowsLength / rows;
      if (moduleX < kMinModule || moduleY < kMinModule || moduleX > 1.6 * moduleY ||
          moduleY > 1.6 * moduleX) {
        continue;
      }
      const double mismatch =
          borderMismatch(fitter, modulesToPicture(corners, columns, rows), columns, rows);
      if (mismatch <= kMaxBorderMismatch) {
        candidates.push_back({corners, columns, rows, mismatch});
      }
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
    const TOutlineCorners& corners = candidate.corners;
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
  const auto cell = [width](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  };
  // Dark pixels widened by `gap` along the rows, then down the columns: modules up to 2 · gap
  // apart touch.
  std::vector<std::uint8_t> across(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    int lastDark = -(1 << 20);
    for (int x = 0; x < width + gap; ++x) {
      if (x < width && image.getBit(left + x, top + y)) {
        lastDark = x;
      }
      if (x - gap >= 0 && x - lastDark <= 2 * gap) {
        across[cell(x - gap, y)] = 1;
      }
    }
  }
  // Down the columns, a row at a time: per column, how many of the rows y − gap … y + gap are
  // dark, kept up to date as the window slides.
  std::vector<std::uint8_t> joined(across.size());
  std::vector<std::uint16_t> darkInWindow(static_cast<std::size_t>(width));
  for (int y = -gap; y < height; ++y) {
    const int entering = y + gap;
    const int leaving = y - gap - 1;
    if (entering < height) {
      const std::uint8_t* row = across.data() + cell(0, entering);
      for (int x = 0; x < width; ++x) {
        darkInWindow[static_cast<std::size_t>(x)] =
            static_cast<std::uint16_t>(darkInWindow[static_cast<std::size_t>(x)] + row[x]);
      }
    }
    if (leaving >= 0) {
      const std::uint8_t* row = across.data() + cell(0, leaving);
      for (int x = 0; x < width; ++x) {
        darkInWindow[static_cast<std::size_t>(x)] =
            static_cast<std::uint16_t>(darkInWindow[static_cast<std::size_t>(x)] - row[x]);
      }
    }
    if (y >= 0) {
      std::uint8_t* out = joined.data() + cell(0, y);
      for (int x = 0; x < width; ++x) {
        out[x] = darkInWindow[static_cast<std::size_t>(x)] != 0 ? 1 : 0;
      }
    }
  }
  // The 4-connected blob with most pixels in the middle two thirds of the window (a larger
  // shape reaching in from the scene around the symbol loses to it), by an explicit stack; each
  // row's leftmost and rightmost pixels of it are all its convex hull needs.
  std::vector<int> stack;
  // Per row, the first and last column of the blob being gathered (reset after each blob over
  // the rows it reached, so noise of many small blobs costs only their own extent).
  std::vector<std::pair<int, int>> ends(static_cast<std::size_t>(height), {width, -1});
  std::vector<TVec> points;
  std::size_t bestSize = 0;
  // Among blobs of equal size the one whose first pixel in reading order comes first wins, as
  // when every blob of the window is gathered in reading order.
  std::pair<int, int> bestFirst{height, width};
  // Only a blob with pixels in the middle can win, so only those are gathered: seeds from the
  // middle alone, and the scene's blobs around it cost nothing.
  const int middleLeft = (width + 2) / 3;
  const int middleRight = (2 * width + 2) / 3;
  for (int y = (height + 2) / 3; 3 * y < 2 * height; ++y) {
    for (int x = middleLeft; x < middleRight; ++x) {
      if (joined[cell(x, y)] != 1) {
        continue;
      }
      std::size_t size = 0;
      int firstRow = y;
      int lastRow = y;
      std::pair<int, int> origin{y, x};
      joined[cell(x, y)] = 2;  // taken
      stack.assign(1, y * width + x);
      while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int cx = at % width;
        const int cy = at / width;
        if (3 * cx >= width && 3 * cx < 2 * width && 3 * cy >= height && 3 * cy < 2 * height) {
          ++size;
        }
        auto& [first, last] = ends[static_cast<std::size_t>(cy)];
        first = std::min(first, cx);
        last = std::max(last, cx);
        firstRow = std::min(firstRow, cy);
        lastRow = std::max(lastRow, cy);
        origin = std::min(origin, std::pair<int, int>{cy, cx});
        const std::array<std::pair<int, int>, 4> steps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
        for (const auto& [dx, dy] : steps) {
          const int nx = cx + dx;
          const int ny = cy + dy;
          if (nx >= 0 && ny >= 0 && nx < width && ny < height && joined[cell(nx, ny)] == 1) {
            joined[cell(nx, ny)] = 2;
            stack.push_back(ny * width + nx);
          }
        }
      }
      const bool best = size > bestSize || (size == bestSize && origin < bestFirst);
      if (best) {
        bestSize = size;
        bestFirst = origin;
        points.clear();
      }
      for (int row = firstRow; row <= lastRow; ++row) {
        auto& [first, last] = ends[static_cast<std::size_t>(row)];
        if (best && last >= 0) {
          points.push_back({static_cast<double>(first), static_cast<double>(row)});
          points.push_back({static_cast<double>(last), static_cast<double>(row)});
        }
        first = width;
        last = -1;
      }
    }
  }
  const std::vector<TVec> hull = simplifyHull(convexHull(std::move(points)));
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
