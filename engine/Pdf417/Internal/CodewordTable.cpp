/*
 * Translates between element widths, 17-bit patterns and codeword values. Measured widths pass
 * through patternOfWidths and then codewordOfPattern, which searches a copy of the pattern table
 * sorted per cluster; patternOfCodeword and widthsOfPattern go the opposite way. The tables are
 * constant, so the functions share no changing state.
 */
#include "engine/Pdf417/Internal/CodewordTable.h"

#include <algorithm>
#include <cstddef>

namespace tavoli::Pdf417::Internal {

namespace {

// The 15 inner modules of each pattern; the first module is always a bar and the last a space.
constexpr std::uint16_t kInnerModules[3][kNumberOfCodewords] = {
#include "engine/Pdf417/Internal/CodewordPatterns.inc"
};

struct TEntry {
  TPattern pattern;
  std::uint16_t value;
};

using TSortedCluster = std::array<TEntry, kNumberOfCodewords>;

constexpr TPattern fullPattern(std::uint16_t inner) noexcept {
  return (TPattern{1} << 16) | (TPattern{inner} << 1);
}

// Sorting loses the index that was the codeword value, so each entry carries its value along. The
// binary search in codewordOfPattern depends on this order.
constexpr std::array<TSortedCluster, 3> makeSorted() {
  std::array<TSortedCluster, 3> sorted{};
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::size_t v = 0; v < kNumberOfCodewords; ++v) {
      sorted[c][v] = TEntry{fullPattern(kInnerModules[c][v]), static_cast<std::uint16_t>(v)};
    }
    std::sort(sorted[c].begin(), sorted[c].end(),
              [](const TEntry& a, const TEntry& b) { return a.pattern < b.pattern; });
  }
  return sorted;
}

constexpr std::array<TSortedCluster, 3> kSorted = makeSorted();

}  // namespace

// The sum can be negative, and % keeps the sign: bars 1, 6, 1, 6 give -10, then -1, then 8. The
// result is the cluster number, so 3 and 6 correspond to clusterIndex 1 and 2.
int clusterOfWidths(std::span<const int, 8> widths) noexcept {
  return ((widths[0] - widths[2] + widths[4] - widths[6]) % 9 + 9) % 9;
}

TPattern patternOfWidths(std::span<const int, 8> widths) noexcept {
  TPattern pattern = 0;
  int modules = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const int w = widths[i];
    if (w < 1 || w > 6) {
      return 0;
    }
    modules += w;
    const TPattern bit = i % 2 == 0 ? 1 : 0;
    for (int k = 0; k < w; ++k) {
      pattern = (pattern << 1) | bit;
    }
  }
  // Zero can stand for failure because a real pattern has its first bar in bit 16.
  return modules == kCodewordModules ? pattern : 0;
}

int codewordOfPattern(TPattern pattern, int clusterIndex) noexcept {
  if (clusterIndex < 0 || clusterIndex > 2) {
    return -1;
  }
  const TSortedCluster& cluster = kSorted[static_cast<std::size_t>(clusterIndex)];
  const auto it = std::lower_bound(cluster.begin(), cluster.end(), pattern,
                                   [](const TEntry& e, TPattern p) { return e.pattern < p; });
  return it != cluster.end() && it->pattern == pattern ? it->value : -1;
}

TPattern patternOfCodeword(int value, int clusterIndex) noexcept {
  if (value < 0 || value >= kNumberOfCodewords || clusterIndex < 0 || clusterIndex > 2) {
    return 0;
  }
  return fullPattern(
      kInnerModules[static_cast<std::size_t>(clusterIndex)][static_cast<std::size_t>(value)]);
}

std::array<int, 8> widthsOfPattern(TPattern pattern) noexcept {
  std::array<int, 8> widths{};
  std::size_t element = 0;
  TPattern colour = 1;
  for (int bit = kCodewordModules - 1; bit >= 0; --bit) {
    const TPattern module = (pattern >> bit) & 1U;
    if (module != colour) {
      colour = module;
      // A ninth run cannot be stored, so such a pattern yields eight zeros.
      if (++element == widths.size()) {
        return {};
      }
    }
    ++widths[element];
  }
  return widths;
}

}  // namespace tavoli::Pdf417::Internal
