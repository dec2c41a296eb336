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

// The largest window searched: a whole phone photo of 16 megapixels. Its runs take about 30
// bytes each, at worst (a fine checkerboard) one per two pixels of every other row.
constexpr std::int64_t kMaxWindowPixels = std::int64_t{16} << 20;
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
// The thinnest L arm, in pixels, and the least share of the colour changes a timing edge of
// modules that thick shows.
constexpr double kMinModule = 1.5;
constexpr double kMinTimingShare = 0.2;
// Modules along the shortest arm of an ECC 200 symbol (8 × 18), and how far an arm is followed
// past its end, in lengths of the other arm.
constexpr double kMinArmModules = 8.0;
constexpr double kMaxArmGrowth = 2.0;
constexpr double kMaxSymbolModules = 144.0;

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

// The far end of the edge that runs from `corner` roughly along the unit vector `along`, the
// symbol lying towards `inward`: at each pixel along it, the first dark met walking in from a
// few pixels outside once the walk has crossed light, its direction taken again from all the
// points found so far, so that it follows the symbol's edge where the hull's side that gave
// `along` strays onto a shadow or a neighbour touching the symbol. It ends after a gap longer
// than a flaw (a timing edge's first light module), or at `limit`.
TVec edgeEnd(const TDarkSampler& sampler, TVec corner, TVec along, TVec inward, double limit) {
  constexpr double kReach = 6.0;
  TVec direction = along;
  TVec sum{0.0, 0.0};
  TVec end = corner;
  int misses = 0;
  for (double t = 2.0; t <= limit; t += 1.0) {
    TVec normal{-direction.y, direction.x};
    if (Internal::dot(normal, inward) < 0.0) {
      normal = normal * -1.0;
    }
    const TVec base = corner + direction * t;
    bool seenLight = false;
    bool found = false;
    for (double s = -kReach; s <= kReach; s += 0.5) {
      if (!sampler.dark(base + normal * s)) {
        seenLight = true;
      } else if (seenLight) {
        end = base + normal * s;
        sum = sum + (end - corner) * (1.0 / std::max(Internal::length(end - corner), 1.0));
        direction = sum * (1.0 / std::max(Internal::length(sum), 1e-9));
        found = true;
        break;
      }
    }
    misses = found ? 0 : misses + 1;
    if (misses > std::max(3.0, t / 12.0)) {
      break;
    }
  }
  return end;
}

TRoughOutline roughOutline(TVec a, TVec corner, TVec b, TVec fourth) {
  const auto point = [](TVec p) {
    return Internal::TOutlinePoint{static_cast<float>(p.x), static_cast<float>(p.y)};
  };
  return {point(a), point(corner), point(b), point(fourth)};
}

// The L on a hull whose shape has more than a symbol in it (a shadow or a neighbour touching
// the symbol, so that the largest quadrilateral is not the symbol's): two long hull sides that
// follow each other, but for short ones cut off a blurred corner, meet where their lines cross,
// and the edges followed from there along both, up to `reach`, are the L's arms. The longest
// such L.
std::optional<TRoughOutline> armsOfL(const TDarkSampler& sampler, const std::vector<TVec>& hull,
                                     double reach) {
  const std::size_t n = hull.size();
  std::vector<std::size_t> longSides;
  for (std::size_t i = 0; i < n; ++i) {
    if (Internal::length(hull[(i + 1) % n] - hull[i]) >= kMinSide) {
      longSides.push_back(i);
    }
  }
  std::optional<TRoughOutline> best;
  double bestArms = 0.0;
  for (std::size_t k = 0; k < longSides.size() && longSides.size() >= 2; ++k) {
    const std::size_t i = longSides[k];
    const std::size_t j = longSides[(k + 1) % longSides.size()];
    const TVec p0 = hull[i];
    const TVec p1 = hull[(i + 1) % n];
    const TVec q0 = hull[j];
    const TVec q1 = hull[(j + 1) % n];
    const double lengthP = Internal::length(p1 - p0);
    const double lengthQ = Internal::length(q1 - q0);
    // The short sides between may cut a corner of at most a fifth of the shorter long side.
    if (Internal::length(q0 - p1) > 0.2 * std::min(lengthP, lengthQ)) {
      continue;
    }
    const TVec u = (p1 - p0) * (1.0 / lengthP);
    const TVec v = (q1 - q0) * (1.0 / lengthQ);
    const double sine = u.x * v.y - u.y * v.x;
    if (std::abs(sine) < kMinSine) {
      continue;
    }
    // Where the lines cross: p0 + u · s.
    const TVec d = q0 - p0;
    const double s = (d.x * v.y - d.y * v.x) / sine;
    const TVec corner = p0 + u * s;
    const TVec alongA = u * -1.0;
    const TVec alongB = v;
    // An arm may run on past the hull's side: a slanted edge bends the hull a little and it
    // keeps corners along the way.
    const TVec a = edgeEnd(sampler, corner, alongA, alongB, reach);
    const TVec b = edgeEnd(sampler, corner, alongB, alongA, reach);
    const double armA = Internal::length(a - corner);
    const double armB = Internal::length(b - corner);
    if (armA < kMinSide || armB < kMinSide || armA > kMaxSideRatio * armB ||
        armB > kMaxSideRatio * armA || std::min(armA, armB) <= bestArms) {
      continue;
    }
    bestArms = std::min(armA, armB);
    best = roughOutline(a, corner, b, a + b - corner);
  }
  return best;
}

TVec toVec(Internal::TOutlinePoint p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// The thickness of the L's arms: one of the thinnest of a few runs walked in from the edge
// across them (data modules next to the L make some runs longer, a flaw makes one shorter).
// Below kMinModule, or NaN, when the arms are no module thick.
double armThickness(const TDarkSampler& sampler, const TRoughOutline& outline) {
  const TVec a = toVec(outline[0]);
  const TVec corner = toVec(outline[1]);
  const TVec b = toVec(outline[2]);
  const TVec centre = (a + b + corner + toVec(outline[3])) * 0.25;
  std::array<double, 8> runs{};
  std::size_t count = 0;
  for (const auto& [from, to] : {std::pair{corner, a}, std::pair{corner, b}}) {
    const TVec inward = inwardNormal(from, to, centre);
    const double limit = Internal::length(to - from) / 4.0;
    for (const double t : {0.3, 0.45, 0.6, 0.75}) {
      const TVec base = from + (to - from) * t;
      // The rough edge may lie a pixel or two outside the ink.
      double ink = 0.0;
      while (ink < 3.0 && !sampler.dark(base + inward * ink)) {
        ink += 0.5;
      }
      double depth = ink;
      while (depth < limit && sampler.dark(base + inward * depth)) {
        depth += 0.5;
      }
      runs[count++] = depth - ink;
    }
  }
  // The third thinnest: a flaw thins a run or two.
  std::sort(runs.begin(), runs.end());
  return runs[2];
}

// Whether the sides opposite the L alternate about as often as modules as thick as the L's
// arms would: a symbol's timing edges do, a blot or a letter with two straight sides does not.
// The count is taken half a module deep inside.
bool showsTiming(const TDarkSampler& sampler, const TRoughOutline& outline) {
  const TVec a = toVec(outline[0]);
  const TVec b = toVec(outline[2]);
  const TVec fourth = toVec(outline[3]);
  const TVec centre = (a + b + toVec(outline[1]) + fourth) * 0.25;
  const double thickness = armThickness(sampler, outline);
  if (!(thickness >= kMinModule)) {
    return false;
  }
  for (const auto& [from, to] : {std::pair{b, fourth}, std::pair{fourth, a}}) {
    const TVec inward = inwardNormal(from, to, centre);
    const double length = Internal::length(to - from);
    const TVec start = from + inward * (thickness / 2.0);
    const TVec along = (to - from) * (1.0 / length);
    int changes = 0;
    bool last = sampler.dark(start);
    for (double t = 0.5; t < length; t += 0.5) {
      const bool now = sampler.dark(start + along * t);
      changes += now != last ? 1 : 0;
      last = now;
    }
    // A timing edge changes colour once a module; blur, a slant the parallelogram misses and
    // a fourth corner a module off lose some of the changes.
    const double expected = length / thickness;
    if (changes < kMinTimingShare * expected || changes < 4) {
      return false;
    }
  }
  return true;
}

// How far the symbol reaches from the corner along the unit vector `along`, up to `limit`, the
// other arm running from the corner along `across` for `width` pixels: the modules between the
// arms end where a band of paper wider than a module and a half crosses the whole symbol (a row
// of data modules may be all light, but the timing edge opposite the arm is dark every other
// module). nullopt when no such band comes before `limit`, or before the shortest symbol's arm.
std::optional<double> symbolReach(const TDarkSampler& sampler, TVec corner, TVec along,
                                  double limit, TVec across, double width, double module) {
  // No symbol is over 144 modules a side: rows and arms past that are the scene.
  const double span = kMaxSymbolModules * module;
  const double rowEnd = std::min(width, span) - 0.5 * module;
  const double step = std::max(1.0, module / 2.0);
  double lastContent = 0.0;
  for (double t = module; t <= std::min(limit, span); t += 1.0) {
    bool content = false;
    for (double depth = 1.5 * module; depth <= rowEnd && !content; depth += step) {
      content = sampler.dark(corner + along * t + across * depth);
    }
    if (content) {
      lastContent = t;
    } else if (t - lastContent > 1.5 * module) {
      // The smallest symbol's arm is eight modules: a gap before that is no symbol's end.
      if (lastContent < kMinArmModules * module) {
        return std::nullopt;
      }
      return lastContent + 0.5;
    }
  }
  return std::nullopt;
}

// The L with each arm ending where the symbol ends (symbolReach): cut where it ran on along a
// label's edge, a shadow or a bridge to the scene, or drawn on where glare or a flaw broke it
// and the modules beside it go on, up to twice the other arm's length (a slanted square's arms
// differ by less) when `drawOn`; the fourth corner completes the parallelogram. nullopt when no
// arm changes by more than a module.
std::optional<TRoughOutline> refittedArms(const TDarkSampler& sampler, const TRoughOutline& outline,
                                          bool drawOn) {
  const double module = armThickness(sampler, outline);
  if (!(module >= kMinModule)) {
    return std::nullopt;
  }
  TVec a = toVec(outline[0]);
  const TVec corner = toVec(outline[1]);
  TVec b = toVec(outline[2]);
  bool changed = false;
  // Each arm measured across the other as it stands, then the first again across the second
  // once that has changed.
  for (int round = 0; round < 3; ++round) {
    TVec& arm = round == 1 ? b : a;
    const TVec other = round == 1 ? a : b;
    const double otherLength = Internal::length(other - corner);
    const double armLength = Internal::length(arm - corner);
    const TVec along = (arm - corner) * (1.0 / armLength);
    const std::optional<double> reach =
        symbolReach(sampler, corner, along,
                    drawOn ? std::max(armLength, kMaxArmGrowth * otherLength) : armLength,
                    (other - corner) * (1.0 / otherLength), otherLength, module);
    if (reach && std::abs(*reach - armLength) > module) {
      arm = corner + along * *reach;
      changed = true;
    }
  }
  if (!changed || Internal::length(a - corner) < kMinSide ||
      Internal::length(b - corner) < kMinSide) {
    return std::nullopt;
  }
  return roughOutline(a, corner, b, a + b - corner);
}

// Where the search window lies in the picture: its left and top, its width in pixels and height
// in rows of kRowStep pixels, and how far its shapes were eroded.
struct TWindowPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int erode = 0;
  bool thorough = false;
};

// The window's shapes, numbered in the order their first runs come, with each run's shape.
// (Finding a run's shape shortens the blobs' parent links.)
std::vector<TShape> shapesOf(Internal::TBlobRuns& blobs, std::vector<int>& shapeOfRun) {
  const std::size_t count = blobs.runs.size();
  shapeOfRun.assign(count, 0);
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
  return shapes;
}

// Shapes that could hold an L, largest first, at most `maxCount`, each with `root` set to its
// index among `shapes`. One cut by the window's side counts only in a thorough search: mostly it
// is the scene around, but a symbol near a photo's edge joins the shadow between two cases that
// runs out of the picture. An L with the modules that touch it fills at most about three
// quarters of its box; a solid blot more.
std::vector<TShape> possibleLs(const std::vector<TShape>& shapes, const TWindowPlace& place,
                               const std::function<bool(float, float)>& done,
                               const std::function<bool(int, int, int, int)>& showsPrint,
                               std::size_t maxCount) {
  std::vector<TShape> kept;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    TShape shape = shapes[k];
    shape.root = static_cast<int>(k);
    const int boxWidth = shape.right - shape.left + 1;
    const int boxHeight = (shape.bottom - shape.top + 1) * kRowStep;
    const auto centreX =
        static_cast<float>(place.left) + static_cast<float>(shape.left + shape.right + 1) / 2.0f;
    const auto centreY = static_cast<float>(place.top) +
                         static_cast<float>((shape.top + shape.bottom + 1) * kRowStep) / 2.0f;
    if (std::max(boxWidth, boxHeight) > kMinSide && !(done && done(centreX, centreY)) &&
        std::max(boxWidth, boxHeight) <= kMaxSideRatio * std::min(boxWidth, boxHeight) &&
        shape.pixels * kRowStep * 10 <= std::int64_t{boxWidth} * boxHeight * 9 &&
        (place.thorough || (shape.left > 0 && shape.top > 0 && shape.right < place.width - 1 &&
                            shape.bottom < place.height - 1)) &&
        (!showsPrint || showsPrint(place.left + shape.left, place.top + shape.top * kRowStep,
                                   place.left + shape.right,
                                   place.top + shape.bottom * kRowStep + kRowStep - 1))) {
      kept.push_back(shape);
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const TShape& a, const TShape& b) { return a.pixels > b.pixels; });
  if (kept.size() > maxCount) {
    kept.resize(maxCount);
  }
  return kept;
}

// The runs of each kept shape, in reading order: those of shape k are runs[first[k]] up to
// runs[first[k + 1]].
struct TRunsByShape {
  std::vector<std::size_t> first;
  std::vector<std::size_t> runs;
};

// Gathers the kept shapes' runs in one pass.
TRunsByShape runsByShape(const std::vector<TShape>& kept, std::size_t shapeCount,
                         const std::vector<int>& shapeOfRun) {
  std::vector<int> keptIndex(shapeCount, -1);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    keptIndex[static_cast<std::size_t>(kept[k].root)] = static_cast<int>(k);
  }
  TRunsByShape byShape{std::vector<std::size_t>(kept.size() + 1, 0), {}};
  for (const int shape : shapeOfRun) {
    if (const int k = keptIndex[static_cast<std::size_t>(shape)]; k >= 0) {
      ++byShape.first[static_cast<std::size_t>(k) + 1];
    }
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    byShape.first[k + 1] += byShape.first[k];
  }
  byShape.runs.resize(byShape.first.back());
  std::vector<std::size_t> filled(byShape.first.begin(), byShape.first.end() - 1);
  for (std::size_t i = 0; i < shapeOfRun.size(); ++i) {
    if (const int k = keptIndex[static_cast<std::size_t>(shapeOfRun[i])]; k >= 0) {
      byShape.runs[filled[static_cast<std::size_t>(k)]++] = i;
    }
  }
  return byShape;
}

// The points a shape's hull needs, in picture coordinates: only each row's outermost pixels,
// their outer sides, widened back by the erosion. A shape's runs come row by row.
void outerPoints(const Internal::TBlobRuns& blobs, std::span<const std::size_t> shapeRuns,
                 const TWindowPlace& place, std::vector<TVec>& points) {
  points.clear();
  const int erode = place.erode;
  for (std::size_t r = 0; r < shapeRuns.size();) {
    const int row = blobs.rowOf[shapeRuns[r]];
    const int first = blobs.runs[shapeRuns[r]].first;
    int last = blobs.runs[shapeRuns[r]].second;
    for (++r; r < shapeRuns.size() && blobs.rowOf[shapeRuns[r]] == row; ++r) {
      last = std::max(last, blobs.runs[shapeRuns[r]].second);
    }
    const double y = place.top + row * kRowStep;
    const double x0 = place.left + first - erode;
    const double x1 = place.left + last + 1 + erode;
    points.insert(points.end(), {{x0, y - erode * kRowStep},
                                 {x0, y + 1.0 + erode * kRowStep},
                                 {x1, y - erode * kRowStep},
                                 {x1, y + 1.0 + erode * kRowStep}});
  }
}

// Adds the L to `outlines` when its opposite sides show timing, and in a thorough search after it
// the L with its arms ending where the symbol ends when that differs (an arm that ran on along a
// label's edge makes a wrong outline that may still show timing); or that L alone when only it
// shows timing. True when the L as found shows timing.
bool offerL(const TDarkSampler& sampler, const TRoughOutline& outline, bool thorough,
            std::vector<TRoughOutline>& outlines) {
  const bool timed = showsTiming(sampler, outline);
  if (timed) {
    outlines.push_back(outline);
  }
  if (!thorough) {
    return timed;
  }
  // Cut arms first: drawing an arm on may also run it into a neighbour's modules.
  const std::optional<TRoughOutline> cut = refittedArms(sampler, outline, false);
  if (cut && showsTiming(sampler, *cut)) {
    outlines.push_back(*cut);
  }
  const std::optional<TRoughOutline> drawn = refittedArms(sampler, outline, true);
  const auto same = [](const TRoughOutline& p, const TRoughOutline& q) {
    return std::equal(p.begin(), p.end(), q.begin(),
                      [](auto u, auto v) { return u.x == v.x && u.y == v.y; });
  };
  if (drawn && !(cut && same(*cut, *drawn)) && showsTiming(sampler, *drawn)) {
    outlines.push_back(*drawn);
  }
  return timed;
}

}  // namespace

std::vector<TRoughOutline> findFinderLs(const Common::TBitMatrix& image, int left, int top,
                                        int right, int bottom, std::size_t maxCount, int erode,
                                        const std::function<bool(float, float)>& done,
                                        bool thorough,
                                        const std::function<bool(int, int, int, int)>& showsPrint) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width() - 1);
  bottom = std::min(bottom, image.height() - 1);
  if (right - left < 8 || bottom - top < 8 || maxCount == 0 ||
      std::int64_t{right - left + 1} * (bottom - top + 1) > kMaxWindowPixels) {
    return {};
  }
  const TWindowPlace place{.left = left,
                           .top = top,
                           .width = right - left + 1,
                           .height = (bottom - top) / kRowStep + 1,
                           .erode = erode,
                           .thorough = thorough};
  const Internal::TJoinedWindow window(image, left, top, place.width, place.height, -erode,
                                       kRowStep);
  Internal::TBlobRuns blobs = Internal::blobRuns(window);
  std::vector<int> shapeOfRun;
  const std::vector<TShape> shapes = shapesOf(blobs, shapeOfRun);
  const std::vector<TShape> kept = possibleLs(shapes, place, done, showsPrint, maxCount);
  const TRunsByShape runs = runsByShape(kept, shapes.size(), shapeOfRun);

  const TDarkSampler sampler(image);
  std::vector<TRoughOutline> outlines;
  std::vector<TVec> points;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const TShape& shape = kept[k];
    outerPoints(blobs,
                std::span(runs.runs).subspan(runs.first[k], runs.first[k + 1] - runs.first[k]),
                place, points);
    const std::vector<TVec> hull = Internal::simplifyHull(Internal::convexHull(points));
    std::optional<TRoughOutline> fromQuad;
    if (const std::optional<std::array<TVec, 4>> quad = Internal::largestQuadrilateral(hull)) {
      fromQuad = outlineOfL(sampler, *quad);
    }
    if (fromQuad && offerL(sampler, *fromQuad, place.thorough, outlines)) {
      continue;
    }
    // A shape with a shadow or a neighbour stuck to it shows no L on its largest quadrilateral.
    const std::optional<TRoughOutline> fromArms = armsOfL(
        sampler, hull,
        std::hypot(shape.right - shape.left + 1.0, (shape.bottom - shape.top + 1.0) * kRowStep));
    if (fromArms) {
      offerL(sampler, *fromArms, place.thorough, outlines);
    }
  }
  return outlines;
}

}  // namespace tavoli::Datamatrix::Photo
