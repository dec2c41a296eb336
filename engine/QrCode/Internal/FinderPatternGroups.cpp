#include "engine/QrCode/Internal/FinderPatternGroups.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavoli::QrCode::Internal {
namespace {

// Module sizes of one symbol's patterns differ by perspective and by the binarizer's bias on
// the pattern's rings; half again is as far as a real symbol strays in practice.
constexpr float kMaxModuleRatio = 1.5f;
// The arms of a tilted symbol seen in perspective may differ this much.
constexpr float kMaxArmRatio = 2.5f;
// |cos| of the angle at the top-left pattern: about 66° to 114°.
constexpr float kMaxCosine = 0.6f;
// Finder centres lie dimension − 7 modules apart: 14 for version 1, 170 for version 40. The
// module size measured on a pattern runs large where the print bleeds or the picture blurs (a
// third too large on real photos), so the near bound is only where two patterns would overlap.
constexpr float kMinCentreModules = 7.0f;
constexpr float kMaxCentreModules = 170.0f * 1.25f;

float ratio(float a, float b) noexcept {
  return a > b ? a / b : b / a;
}

struct TNeighbour {
  float distance;
  std::size_t index;
};

}  // namespace

std::vector<TFinderPatternGroup> groupFinderPatterns(std::span<const IFinderPatternPtr> candidates,
                                                     std::size_t neighbours,
                                                     std::size_t maxGroups) {
  std::vector<TFinderPatternGroup> groups;
  const std::size_t count = candidates.size();
  if (count < 3 || neighbours < 2 || maxGroups == 0) {
    return groups;
  }
  std::vector<TNeighbour> near;
  near.reserve(count);
  for (std::size_t vertex = 0; vertex < count; ++vertex) {
    const TFinderPattern& topLeft = *candidates[vertex];
    const float moduleSize = topLeft.estimatedModuleSize();
    if (!(moduleSize > 0.0f)) {
      continue;
    }
    near.clear();
    for (std::size_t other = 0; other < count; ++other) {
      const TFinderPattern& pattern = *candidates[other];
      if (other == vertex || !(pattern.estimatedModuleSize() > 0.0f) ||
          ratio(pattern.estimatedModuleSize(), moduleSize) > kMaxModuleRatio) {
        continue;
      }
      const float distance = TResultPointHelpers::distance(topLeft, pattern);
      const float modules =
          2.0f * distance / (moduleSize + pattern.estimatedModuleSize());  // in the pair's modules
      if (modules >= kMinCentreModules && modules <= kMaxCentreModules) {
        near.push_back({distance, other});
      }
    }
    const std::size_t kept = std::min(neighbours, near.size());
    std::partial_sort(
        near.begin(), near.begin() + static_cast<std::ptrdiff_t>(kept), near.end(),
        [](const TNeighbour& a, const TNeighbour& b) { return a.distance < b.distance; });
    for (std::size_t first = 0; first < kept; ++first) {
      for (std::size_t second = first + 1; second < kept; ++second) {
        const TFinderPattern& a = *candidates[near[first].index];
        const TFinderPattern& b = *candidates[near[second].index];
        const float sizeMax =
            std::max({moduleSize, a.estimatedModuleSize(), b.estimatedModuleSize()});
        const float sizeMin =
            std::min({moduleSize, a.estimatedModuleSize(), b.estimatedModuleSize()});
        if (sizeMax > kMaxModuleRatio * sizeMin) {
          continue;
        }
        const float armA = near[first].distance;
        const float armB = near[second].distance;
        const float arms = ratio(armA, armB);
        if (arms > kMaxArmRatio) {
          continue;
        }
        const float ax = a.x() - topLeft.x();
        const float ay = a.y() - topLeft.y();
        const float bx = b.x() - topLeft.x();
        const float by = b.y() - topLeft.y();
        const float cosine = (ax * bx + ay * by) / (armA * armB);
        if (!(std::abs(cosine) <= kMaxCosine)) {
          continue;
        }
        // With y pointing down, top-right follows top-left clockwise and bottom-left after it.
        const bool aIsTopRight = ax * by - ay * bx > 0.0f;
        const std::size_t topRight = aIsTopRight ? near[first].index : near[second].index;
        const std::size_t bottomLeft = aIsTopRight ? near[second].index : near[first].index;
        groups.push_back({{bottomLeft, vertex, topRight},
                          std::abs(cosine) + (arms - 1.0f) + (sizeMax / sizeMin - 1.0f)});
      }
    }
  }
  std::stable_sort(
      groups.begin(), groups.end(),
      [](const TFinderPatternGroup& a, const TFinderPatternGroup& b) { return a.score < b.score; });
  if (groups.size() > maxGroups) {
    groups.resize(maxGroups);
  }
  return groups;
}

}  // namespace tavoli::QrCode::Internal
