#include "engine/OneD/BarContrast.h"

#include <algorithm>
#include <array>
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
// Sums of three 8-bit rows.
constexpr int kSumLevels = 3 * 255 + 1;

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
  std::vector<std::uint8_t> rows(3 * length);
  // Whether each pixel of the band is looked at.
  std::vector<std::uint8_t> shown(length);
  std::vector<std::pair<int, int>> hidden;
  std::array<int, kSumLevels> histogram{};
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
    histogram.fill(0);
    std::size_t kept = 0;
    for (std::size_t x = 0; x < length; ++x) {
      const int sum = rows[x] + rows[length + x] + rows[2 * length + x];
      sums[kept] = sum;
      kept += shown[x];
      histogram[static_cast<std::size_t>(sum)] += shown[x];
    }
    if (kept < static_cast<std::size_t>(2 * kMinBarCrossings)) {
      continue;
    }
    const std::span<const int> band(sums.data(), kept);
    const int low = Common::histogramPercentile(histogram, static_cast<int>(kept), 1);
    const int high = Common::histogramPercentile(histogram, static_cast<int>(kept), 9);
    if (high - low >= 3 * kMinBarContrast && crossingsOf(band, low, high) >= kMinBarCrossings) {
      return true;
    }
  }
  return false;
}

}  // namespace tavoli::OneD
