#include "engine/Datamatrix/Internal/SymbolOutline.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/Common/GridSampler.h"
#include "engine/Common/PerspectiveTransform.h"
#include "engine/Datamatrix/Internal/EdgeFitter.h"
#include "engine/Datamatrix/Internal/OutlineVector.h"
#include "engine/Datamatrix/Internal/SizeChooser.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// Modules must be at least this many pixels for the picture to show them.
constexpr double kMinModule = 1.5;
// Half-pixel steps a colour holds in the smallest module, and how much larger than the estimate
// from every change the one from such steady changes must be to fit the outline again.
constexpr int kSteadyRunSteps = 3;
constexpr double kSteadyModuleRatio = 1.5;

TVec toVec(TOutlinePoint p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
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

namespace {

// The module size the rough corners suggest, from the alternations along their edges moved a
// pixel inwards (two edges are solid and count next to nothing); short edges bound it from
// above, but never below the smallest module.
double roughModule(const TEdgeFitter& fitter, const std::array<TVec, 4>& quad, TVec centre,
                   int minRun) {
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
    changes = std::max(changes, fitter.changesAlong(inwards(a), inwards(b), minRun));
    longest = std::max(longest, length(b - a));
    shortest = std::min(shortest, length(b - a));
  }
  return std::clamp(longest / (changes + 2), kMinModule, std::max(kMinModule, shortest / 8.0));
}

// The outer corners where the edges fitted near the rough ones cross, clockwise on the screen
// (y down); nullopt when an edge cannot be fitted or two fitted edges do not cross.
std::optional<std::array<TVec, 4>> fittedCorners(const TEdgeFitter& fitter,
                                                 const std::array<TVec, 4>& quad,
                                                 TEdgeSearch search, double module) {
  const TVec centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25;
  std::array<TLine, 4> edges{};
  for (std::size_t i = 0; i < 4; ++i) {
    const TVec a = quad[i];
    const TVec b = quad[(i + 1) % 4];
    const TVec along = (b - a) * (1.0 / length(b - a));
    TVec outward{-along.y, along.x};
    if (dot(outward, (a + b) * 0.5 - centre) < 0.0) {
      outward = outward * -1.0;
    }
    // Edges 0 and 1 of an L's outline are the L's own.
    const bool fromInside =
        search == TEdgeSearch::FromInside || (search == TEdgeSearch::LFromInside && i < 2);
    const std::optional<TLine> edge = fromInside ? fitter.fitEdgeFromInside(a, b, outward, module)
                                                 : fitter.fitEdge(a, b, outward, module);
    if (!edge) {
      return std::nullopt;
    }
    edges[i] = *edge;
  }
  // Corner i joins edge i - 1 and edge i.
  std::array<TVec, 4> outer{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<TVec> corner = intersect(edges[(i + 3) % 4], edges[i]);
    if (!corner) {
      return std::nullopt;
    }
    outer[i] = *corner;
  }
  // Clockwise on the screen, as top-left, top-right, bottom-right, bottom-left are.
  double twiceArea = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    twiceArea += outer[i].x * outer[(i + 1) % 4].y - outer[(i + 1) % 4].x * outer[i].y;
  }
  if (twiceArea < 0.0) {
    std::swap(outer[1], outer[3]);
  }
  return outer;
}

}  // namespace

std::vector<TOutlinedGrid> outlinedGrids(const Common::TBitMatrix& image,
                                         const std::array<TOutlinePoint, 4>& rough,
                                         std::size_t maxGrids, TEdgeSearch search) {
  const std::array<TVec, 4> quad{toVec(rough[0]), toVec(rough[1]), toVec(rough[2]),
                                 toVec(rough[3])};
  for (std::size_t i = 0; i < 4; ++i) {
    // The negated test also refuses NaN.
    if (!(length(quad[(i + 1) % 4] - quad[i]) >= 8.0)) {
      return {};
    }
  }
  const TEdgeFitter fitter(image);
  const TVec centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25;
  // An L's rough edge lies on the hull of its slanted solid side and flickers at every step of
  // its staircase; counted as changes those make the modules too small for the edge search to
  // reach the symbol's other edges. When changes that hold for a module's least width tell a
  // clearly larger module, an L's outline (searched from inside) is fitted with that one too,
  // after the first.
  const double everyChange = roughModule(fitter, quad, centre, 1);
  const double steadyChange = search != TEdgeSearch::FromOutside
                                  ? roughModule(fitter, quad, centre, kSteadyRunSteps)
                                  : everyChange;
  std::vector<TOutlinedGrid> grids;
  const int fits = steadyChange > kSteadyModuleRatio * everyChange ? 2 : 1;
  for (int fit = 0; fit < fits; ++fit) {
    const double module = fit == 0 ? everyChange : steadyChange;
    const std::optional<std::array<TVec, 4>> outer = fittedCorners(fitter, quad, search, module);
    if (!outer) {
      continue;
    }
    std::size_t fromThisFit = 0;
    for (const TSizedOutline& sized : chooseSizes(fitter, *outer)) {
      if (fromThisFit >= maxGrids) {
        break;
      }
      std::optional<Common::TBitMatrix> bits = Common::TGridSampler::sampleGrid(
          image, sized.columns, sized.rows,
          modulesToPicture(sized.corners, sized.columns, sized.rows));
      if (bits) {
        grids.push_back({std::move(*bits), sized.corners});
        ++fromThisFit;
      }
    }
  }
  return grids;
}

}  // namespace tavoli::Datamatrix::Internal
