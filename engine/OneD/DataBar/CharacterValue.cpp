#include "engine/OneD/DataBar/CharacterValue.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace tavoli::OneD::DataBar {

namespace {

constexpr int binomial(int n, int r) noexcept {
  if (r < 0 || n < r) {
    return 0;
  }
  int value = 1;
  for (int i = 1; i <= r; ++i) {
    value = value * (n - r + i) / i;
  }
  return value;
}

// Sequences of `count` widths from 1 to `maxWidth` summing to `total` (inclusion-exclusion over
// the widths that would pass `maxWidth`).
constexpr int sequences(int total, int count, int maxWidth) noexcept {
  if (count == 0) {
    return total == 0 ? 1 : 0;
  }
  if (maxWidth < 1) {
    return 0;
  }
  int sum = 0;
  for (int over = 0; over <= count; ++over) {
    const int term = binomial(count, over) * binomial(total - over * maxWidth - 1, count - 1);
    sum += (over % 2 == 0) ? term : -term;
  }
  return sum;
}

// As sequences(), with one width exactly 1 when `needsNarrow`: all of them less those whose
// widths are all 2 or more (one less than each, from 1 to maxWidth - 1).
constexpr int sequencesWith(int total, int count, int maxWidth, bool needsNarrow) noexcept {
  const int all = sequences(total, count, maxWidth);
  return needsNarrow ? all - sequences(total - count, count, maxWidth - 1) : all;
}

// One group of characters: its first value, the odd and even elements' module sums and widest
// widths, and how many odd and even width sequences it has.
struct TGroup {
  int first;
  int oddModules;
  int oddWidest;
  int oddCount;
  int evenWidest;
  int evenCount;
};

constexpr std::array<TGroup, 5> kOuterGroups{{
    {0, 12, 8, 161, 1, 1},
    {161, 10, 6, 80, 3, 10},
    {961, 8, 4, 31, 5, 34},
    {2015, 6, 3, 10, 6, 70},
    {2715, 4, 1, 1, 8, 126},
}};

constexpr std::array<TGroup, 4> kInnerGroups{{
    {0, 5, 2, 4, 7, 84},
    {336, 7, 4, 20, 5, 35},
    {1036, 9, 6, 48, 3, 10},
    {1516, 11, 8, 81, 1, 1},
}};

struct TOddEven {
  std::array<int, 4> odd{};
  std::array<int, 4> even{};
  int oddSum = 0;
};

TOddEven splitOddEven(std::span<const int> widths) noexcept {
  TOddEven split;
  for (std::size_t i = 0; i < 4; ++i) {
    split.odd[i] = widths[2 * i];
    split.even[i] = widths[2 * i + 1];
    split.oddSum += widths[2 * i];
  }
  return split;
}

}  // namespace

int widthsValue(std::span<const int> widths, int maxWidth, bool needsNarrow) noexcept {
  int remaining = 0;
  bool hasNarrow = false;
  for (const int width : widths) {
    if (width < 1 || width > maxWidth) {
      return -1;
    }
    remaining += width;
    hasNarrow = hasNarrow || width == 1;
  }
  if (needsNarrow && !hasNarrow) {
    return -1;
  }
  int value = 0;
  int left = static_cast<int>(widths.size());
  for (const int width : widths) {
    --left;
    // Every sequence that has a narrower width here and the same widths before comes first.
    for (int narrower = 1; narrower < width; ++narrower) {
      value += sequencesWith(remaining - narrower, left, maxWidth, needsNarrow && narrower != 1);
    }
    remaining -= width;
    needsNarrow = needsNarrow && width != 1;
  }
  return value;
}

bool moduleWidths(std::span<const int> runs, int modules, bool oddSumEven,
                  std::span<int> widths) noexcept {
  const std::size_t count = runs.size();
  int total = 0;
  for (const int run : runs) {
    total += run;
  }
  if (total < modules) {
    return false;
  }
  std::array<float, 14> error{};
  int sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float exact =
        static_cast<float>(runs[i]) * static_cast<float>(modules) / static_cast<float>(total);
    widths[i] = std::max(1, static_cast<int>(std::lround(exact)));
    error[i] = exact - static_cast<float>(widths[i]);
    sum += widths[i];
  }
  // Whole modules that add up: move the width that rounded furthest the other way.
  const auto adjust = [&](std::size_t from, std::size_t step, int direction) {
    std::size_t best = count;
    for (std::size_t i = from; i < count; i += step) {
      if (direction < 0 && widths[i] == 1) {
        continue;
      }
      if (best == count || (direction > 0 ? error[i] > error[best] : error[i] < error[best])) {
        best = i;
      }
    }
    if (best == count) {
      return false;
    }
    widths[best] += direction;
    error[best] -= static_cast<float>(direction);
    return true;
  };
  for (int guard = 0; sum != modules && guard < modules; ++guard) {
    const int direction = sum < modules ? 1 : -1;
    if (!adjust(0, 1, direction)) {
      return false;
    }
    sum += direction;
  }
  if (sum != modules) {
    return false;
  }
  int oddSum = 0;
  for (std::size_t i = 0; i < count; i += 2) {
    oddSum += widths[i];
  }
  if ((oddSum % 2 == 0) == oddSumEven) {
    return true;
  }
  // One module moves between an odd and an even element, the way that costs less.
  float bestCost = 0.0f;
  int bestDirection = 0;
  for (const int direction : {1, -1}) {
    float oddPick = 0.0f;
    float evenPick = 0.0f;
    bool oddFound = false;
    bool evenFound = false;
    for (std::size_t i = 0; i < count; ++i) {
      const bool odd = i % 2 == 0;
      const int change = odd ? direction : -direction;
      if (change < 0 && widths[i] == 1) {
        continue;
      }
      // The cost of a change is how much further it takes the width from its exact value.
      const float cost = change > 0 ? -error[i] : error[i];
      if (odd && (!oddFound || cost < oddPick)) {
        oddPick = cost;
        oddFound = true;
      } else if (!odd && (!evenFound || cost < evenPick)) {
        evenPick = cost;
        evenFound = true;
      }
    }
    if (oddFound && evenFound && (bestDirection == 0 || oddPick + evenPick < bestCost)) {
      bestCost = oddPick + evenPick;
      bestDirection = direction;
    }
  }
  if (bestDirection == 0) {
    return false;
  }
  return adjust(0, 2, bestDirection) && adjust(1, 2, -bestDirection);
}

int outerCharacterValue(std::span<const int> widths) noexcept {
  const TOddEven split = splitOddEven(widths);
  for (const TGroup& group : kOuterGroups) {
    if (group.oddModules != split.oddSum) {
      continue;
    }
    const int odd = widthsValue(split.odd, group.oddWidest, false);
    const int even = widthsValue(split.even, group.evenWidest, true);
    if (odd < 0 || even < 0 || odd >= group.oddCount || even >= group.evenCount) {
      return -1;
    }
    return group.first + odd * group.evenCount + even;
  }
  return -1;
}

int innerCharacterValue(std::span<const int> widths) noexcept {
  const TOddEven split = splitOddEven(widths);
  for (const TGroup& group : kInnerGroups) {
    if (group.oddModules != split.oddSum) {
      continue;
    }
    const int odd = widthsValue(split.odd, group.oddWidest, true);
    const int even = widthsValue(split.even, group.evenWidest, false);
    if (odd < 0 || even < 0 || odd >= group.oddCount || even >= group.evenCount) {
      return -1;
    }
    return group.first + even * group.oddCount + odd;
  }
  return -1;
}

}  // namespace tavoli::OneD::DataBar
