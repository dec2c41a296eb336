#include "engine/OneD/BarContrast.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tavoli::OneD {
namespace {

// Rows between the bands tested: a symbol's bars stand at least a few bands tall in any patch
// that found it.
constexpr int kBandStep = 8;
// Sums of three 8-bit rows.
constexpr int kSumLevels = 3 * 255 + 1;

// The sum below which `share` tenths of `count` sums lie.
int percentile(const std::array<int, kSumLevels>& histogram, int count, int share) {
  const int wanted = count * share / 10;
  int seen = 0;
  for (int level = 0; level < kSumLevels; ++level) {
    seen += histogram[static_cast<std::size_t>(level)];
    if (seen > wanted) {
      return level;
    }
  }
  return kSumLevels - 1;
}

// Crossings of the middle level with the hysteresis of a quarter of the swing.
int crossings(const std::vector<int>& sums, int low, int high) {
  const int middle = (low + high) / 2;
  const int hysteresis = (high - low) / 4;
  int side = 0;
  int count = 0;
  for (const int sum : sums) {
    const int now = sum > middle + hysteresis ? 1 : sum < middle - hysteresis ? -1 : side;
    if (now != side) {
      count += side != 0 ? 1 : 0;
      side = now;
    }
  }
  return count;
}

}  // namespace

bool showsPrintedBars(const TLuminanceSource& grey) {
  const int width = grey.Width();
  const int height = grey.Height();
  const auto from = static_cast<std::size_t>(width / 5);
  const auto to = static_cast<std::size_t>(width - width / 5);
  if (height < 3 || to < from + static_cast<std::size_t>(2 * kMinBarCrossings)) {
    return false;
  }
  std::vector<int> sums(to - from);
  std::array<std::vector<std::uint8_t>, 3> buffers;
  std::array<int, kSumLevels> histogram{};
  for (int y = 1; y + 1 < height; y += kBandStep) {
    const std::span<const std::uint8_t> above = grey.getRow(y - 1, buffers[0]);
    const std::span<const std::uint8_t> row = grey.getRow(y, buffers[1]);
    const std::span<const std::uint8_t> below = grey.getRow(y + 1, buffers[2]);
    histogram.fill(0);
    for (std::size_t x = from; x < to; ++x) {
      const int sum = above[x] + row[x] + below[x];
      sums[x - from] = sum;
      ++histogram[static_cast<std::size_t>(sum)];
    }
    const int count = static_cast<int>(sums.size());
    const int low = percentile(histogram, count, 1);
    const int high = percentile(histogram, count, 9);
    if (high - low >= 3 * kMinBarContrast && crossings(sums, low, high) >= kMinBarCrossings) {
      return true;
    }
  }
  return false;
}

}  // namespace tavoli::OneD
