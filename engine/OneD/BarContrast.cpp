#include "engine/OneD/BarContrast.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "engine/Common/LevelCrossings.h"

namespace tavoli::OneD {
namespace {

// Rows between the bands tested: a symbol's bars stand at least a few bands tall in any patch
// that found it.
constexpr int kBandStep = 8;

// The level below which `share` tenths of `levels` lie (as Common::histogramPercentile counts
// it). `levels` is reordered. Most bands are a patch's width of a few hundred pixels, fewer than
// the 766 levels a histogram of three rows' sums would clear and scan for each.
int percentile(std::span<int> levels, int share) {
  const auto at = levels.begin() + static_cast<std::ptrdiff_t>(levels.size()) * share / 10;
  std::nth_element(levels.begin(), at, levels.end());
  return *at;
}

// Crossings of the middle of [low, high] by `sums`.
int crossingsOf(std::span<const int> sums, int low, int high) {
  Common::TLevelCrossings counter(low, high);
  for (const int sum : sums) {
    counter.add(sum);
  }
  return counter.count();
}

}  // namespace

bool showsPrintedBars(const TLuminanceSource& grey) {
  std::vector<std::uint8_t> buffer;
  return showsPrintedBars(
      grey.Width(), grey.Height(),
      [&grey, &buffer](int y, int from, int count, std::uint8_t* out) {
        const std::span<const std::uint8_t> row = grey.getRow(y, buffer);
        std::copy_n(row.begin() + from, count, out);
      },
      Scan::TReadAreas());
}

bool showsPrintedBars(int width, int height, const TRowPartReader& rowPart,
                      const Scan::TReadAreas& read) {
  const int from = width / 5;
  const int count = width - 2 * from;
  if (height < 3 || count < 2 * kMinBarCrossings) {
    return false;
  }
  const auto length = static_cast<std::size_t>(count);
  std::vector<int> sums(length);
  std::vector<int> ordered(length);
  std::vector<std::uint8_t> rows(3 * length);
  // Whether each pixel of the band is looked at.
  std::vector<std::uint8_t> shown(length);
  std::vector<std::pair<int, int>> hidden;
  for (int y = 1; y + 1 < height; y += kBandStep) {
    std::fill(shown.begin(), shown.end(), 1);
    read.rowSpans(y, width, hidden);
    for (const auto& [first, last] : hidden) {
      const int a = std::max(first - from, 0);
      const int b = std::min(last - from + 1, count);
      if (a < b) {
        std::fill(shown.begin() + a, shown.begin() + b, 0);
      }
    }
    for (int k = 0; k < 3; ++k) {
      rowPart(y - 1 + k, from, count, rows.data() + static_cast<std::size_t>(k) * length);
    }
    std::size_t kept = 0;
    for (std::size_t x = 0; x < length; ++x) {
      sums[kept] = rows[x] + rows[length + x] + rows[2 * length + x];
      kept += shown[x];
    }
    if (kept < static_cast<std::size_t>(2 * kMinBarCrossings)) {
      continue;
    }
    const std::span<const int> band(sums.data(), kept);
    const std::span<int> levels(ordered.data(), kept);
    std::copy(band.begin(), band.end(), levels.begin());
    const int low = percentile(levels, 1);
    const int high = percentile(levels, 9);
    if (high - low >= 3 * kMinBarContrast && crossingsOf(band, low, high) >= kMinBarCrossings) {
      return true;
    }
  }
  return false;
}

}  // namespace tavoli::OneD
