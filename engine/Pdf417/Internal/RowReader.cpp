#include "engine/Pdf417/Internal/RowReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/Pdf417/Internal/CodewordTable.h"

namespace tavoli::Pdf417::Internal {

namespace {

constexpr std::array<int, 8> kStart = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr std::array<int, 9> kStop = {7, 1, 1, 3, 1, 1, 1, 2, 1};
constexpr std::size_t kMaxSlots = 34;

// Whether runs[i…] look like `pattern` (in modules) at module width `m`.
template <std::size_t N>
bool matches(std::span<const int> runs, std::size_t i, const std::array<int, N>& pattern, float m) {
  if (i + N > runs.size()) {
    return false;
  }
  for (std::size_t k = 0; k < N; ++k) {
    const float expected = static_cast<float>(pattern[k]) * m;
    const float tolerance = 0.6F * m + 0.1F * expected + 0.5F;
    if (std::abs(static_cast<float>(runs[i + k]) - expected) > tolerance) {
      return false;
    }
  }
  return true;
}

int sum(std::span<const int> runs, std::size_t i, std::size_t n) {
  int total = 0;
  for (std::size_t k = 0; k < n && i + k < runs.size(); ++k) {
    total += runs[i + k];
  }
  return total;
}

TCodewordMatch lookup(const std::array<int, 8>& modules, int expectedCluster) {
  const TPattern pattern = patternOfWidths(modules);
  if (pattern == 0) {
    return {};
  }
  const int cluster = clusterOfWidths(modules);
  if (cluster % 3 != 0 || (expectedCluster >= 0 && cluster != expectedCluster)) {
    return {};
  }
  const int value = codewordOfPattern(pattern, cluster / 3);
  return value < 0 ? TCodewordMatch{} : TCodewordMatch{value, cluster};
}

// The widths scaled to 17 modules (`scaled`) and rounded to whole modules of at least one
// that add up to 17 (`modules`), the rounding moved where it lost or gained the most; false
// when no such rounding exists.
bool roundToModules(std::span<const int, 8> pixels, std::array<float, 8>& scaled,
                    std::array<int, 8>& modules) {
  int total = 0;
  for (const int p : pixels) {
    total += p;
  }
  if (total <= 0) {
    return false;
  }
  int modulesTotal = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    scaled[k] = static_cast<float>(pixels[k]) * 17.0F / static_cast<float>(total);
    modules[k] = std::max(1, static_cast<int>(std::lround(scaled[k])));
    modulesTotal += modules[k];
  }
  while (modulesTotal != kCodewordModules) {
    const int step = modulesTotal < kCodewordModules ? 1 : -1;
    std::size_t best = 8;
    float bestGain = -1e9F;
    for (std::size_t k = 0; k < 8; ++k) {
      if (step < 0 && modules[k] == 1) {
        continue;
      }
      const float gain = (scaled[k] - static_cast<float>(modules[k])) * static_cast<float>(step);
      if (gain > bestGain) {
        bestGain = gain;
        best = k;
      }
    }
    if (best == 8) {
      return false;
    }
    modules[best] += step;
    modulesTotal += step;
  }
  return true;
}

// The character one module away from `modules` (a module moved from one element to another)
// nearest the scaled widths in least squares, when it is near enough.
TCodewordMatch oneModuleAway(const std::array<int, 8>& modules, const std::array<float, 8>& scaled,
                             int expectedCluster) {
  TCodewordMatch match;
  float bestCost = 1e9F;
  for (std::size_t i = 0; i < 8; ++i) {
    for (std::size_t j = 0; j < 8; ++j) {
      if (i == j || modules[j] <= 1 || modules[i] >= 6) {
        continue;
      }
      std::array<int, 8> candidate = modules;
      ++candidate[i];
      --candidate[j];
      const TCodewordMatch m = lookup(candidate, expectedCluster);
      if (m.value < 0) {
        continue;
      }
      float cost = 0;
      for (std::size_t k = 0; k < 8; ++k) {
        const float d = scaled[k] - static_cast<float>(candidate[k]);
        cost += d * d;
      }
      if (cost < bestCost) {
        bestCost = cost;
        match = m;
      }
    }
  }
  return bestCost < 2.25F ? match : TCodewordMatch{};
}

// Blur and the threshold move every edge between a bar and a space the same way, which
// leaves the distances from one bar's edge to the next bar's like edge as printed: the
// character whose edge-to-like-edge distances round the same, whatever its bars' spread.
TCodewordMatch byLikeEdges(const std::array<float, 8>& scaled, int expectedCluster) {
  std::array<int, 7> pairs{};
  for (std::size_t k = 0; k < 7; ++k) {
    pairs[k] = static_cast<int>(std::lround(scaled[k] + scaled[k + 1]));
  }
  TCodewordMatch match;
  float bestSpread = 1e9F;
  for (int first = 1; first <= 6; ++first) {
    std::array<int, 8> candidate{};
    candidate[0] = first;
    bool valid = true;
    for (std::size_t k = 0; k < 7 && valid; ++k) {
      candidate[k + 1] = pairs[k] - candidate[k];
      valid = candidate[k + 1] >= 1 && candidate[k + 1] <= 6;
    }
    if (!valid) {
      continue;
    }
    const TCodewordMatch m = lookup(candidate, expectedCluster);
    if (m.value < 0) {
      continue;
    }
    // How far the bars would have to have spread: the smaller, the likelier.
    float spread = 0;
    for (std::size_t k = 0; k < 8; k += 2) {
      spread += scaled[k] - static_cast<float>(candidate[k]);
    }
    spread = std::abs(spread) / 4;
    if (spread < bestSpread) {
      bestSpread = spread;
      match = m;
    }
  }
  return bestSpread < 0.8F ? match : TCodewordMatch{};
}

}  // namespace

TCodewordMatch matchCodeword(std::span<const int, 8> pixels, int expectedCluster) {
  std::array<float, 8> scaled{};
  std::array<int, 8> modules{};
  if (!roundToModules(pixels, scaled, modules)) {
    return {};
  }
  if (const TCodewordMatch match = lookup(modules, expectedCluster); match.value >= 0) {
    return match;
  }
  if (const TCodewordMatch match = oneModuleAway(modules, scaled, expectedCluster);
      match.value >= 0) {
    return match;
  }
  return byLikeEdges(scaled, expectedCluster);
}

void readRow(std::span<const int> runs, int y, bool mirrored, std::vector<TRowRead>& reads) {
  // Prefix sums: where each run begins.
  std::vector<int> begins(runs.size() + 1, 0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    begins[i + 1] = begins[i] + runs[i];
  }
  for (std::size_t i = 1; i + 8 < runs.size(); i += 2) {
    const float m = static_cast<float>(sum(runs, i, 8)) / 17.0F;
    // A quiet zone before, or the picture's edge.
    const bool quiet = i == 1 || static_cast<float>(runs[i - 1]) >= 1.5F * m;
    if (m < 0.7F || !quiet || !matches(runs, i, kStart, m)) {
      continue;
    }
    TRowRead read;
    read.y = y;
    read.mirrored = mirrored;
    read.startX = static_cast<float>(begins[i]);
    read.moduleWidth = m;
    float module = m;
    float x = static_cast<float>(begins[i + 8]);
    std::size_t j = i + 8;
    int misses = 0;
    int expectedCluster = -1;
    read.endX = x;
    while (read.slots.size() < kMaxSlots && misses < 3 && j + 1 < runs.size()) {
      // The bar that begins nearest where this codeword should.
      while (j + 2 < runs.size() && static_cast<float>(begins[j + 2]) <= x) {
        j += 2;
      }
      if (j + 2 < runs.size() &&
          static_cast<float>(begins[j + 2]) - x < x - static_cast<float>(begins[j])) {
        j += 2;
      }
      if (std::abs(static_cast<float>(begins[j]) - x) > 3.0F * module) {
        break;
      }
      if (matches(runs, j, kStop, module) && sum(runs, j, 9) > 0) {
        read.stopFound = true;
        read.endX = static_cast<float>(begins[j + 9 <= runs.size() ? j + 9 : runs.size()]);
        break;
      }
      if (j + 8 > runs.size()) {
        break;
      }
      const int width = sum(runs, j, 8);
      TRowCodeword slot;
      slot.left = static_cast<float>(begins[j]);
      if (std::abs(static_cast<float>(width) - 17.0F * module) <= 3.0F * module) {
        const TCodewordMatch match =
            matchCodeword(std::span<const int, 8>(runs.subspan(j, 8)), expectedCluster);
        slot.value = match.value;
        slot.cluster = match.cluster;
      }
      if (slot.value >= 0) {
        slot.right = static_cast<float>(begins[j + 8]);
        module += (static_cast<float>(width) / 17.0F - module) * 0.25F;
        expectedCluster = slot.cluster;
        x = slot.right;
        j += 8;
        misses = 0;
        read.endX = x;
      } else {
        slot.right = slot.left + 17.0F * module;
        x = slot.right;
        ++misses;
      }
      read.slots.push_back(slot);
    }
    while (!read.slots.empty() && read.slots.back().value < 0) {
      read.slots.pop_back();
    }
    if (!read.slots.empty()) {
      reads.push_back(std::move(read));
    }
    if (j > i + 2) {
      i = j - 2;
    }
  }
}

}  // namespace tavoli::Pdf417::Internal
