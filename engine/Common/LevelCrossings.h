// Two small measures of a run of grey levels: a percentile from their histogram, and how often
// they cross the middle of a spread.
#pragma once

#include <array>
#include <cstddef>

namespace tavoli::Common {

// The level below which `share` tenths of the `count` samples counted in `histogram` lie.
template <std::size_t Levels>
[[nodiscard]] int histogramPercentile(const std::array<int, Levels>& histogram, int count,
                                      int share) noexcept {
  const int wanted = count * share / 10;
  int seen = 0;
  for (std::size_t level = 0; level < Levels; ++level) {
    seen += histogram[level];
    if (seen > wanted) {
      return static_cast<int>(level);
    }
  }
  return static_cast<int>(Levels) - 1;
}

// Counts the crossings of the middle of [low, high] by levels fed one at a time, with a
// hysteresis of a quarter of the spread: noise around the middle counts once, not at every wobble.
class TLevelCrossings {
 public:
  TLevelCrossings(int low, int high) noexcept
      : FMiddle((low + high) / 2), FHysteresis((high - low) / 4) {}

  void add(int level) noexcept {
    const int now = level > FMiddle + FHysteresis ? 1 : level < FMiddle - FHysteresis ? -1 : FSide;
    if (now != FSide) {
      FCount += FSide != 0 ? 1 : 0;
      FSide = now;
    }
  }

  [[nodiscard]] int count() const noexcept { return FCount; }

 private:
  int FMiddle;
  int FHysteresis;
  int FSide = 0;
  int FCount = 0;
};

}  // namespace tavoli::Common
