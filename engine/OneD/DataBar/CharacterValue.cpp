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

constexpr std::array<TCharacterGroup, 5> kOuterGroups{{
    {0, 12, 8, 161, 1, 1},
    {161, 10, 6, 80, 3, 10},
    {961, 8, 4, 31, 5, 34},
    {2015, 6, 3, 10, 6, 70},
    {2715, 4, 1, 1, 8, 126},
}};

constexpr std::array<TCharacterGroup, 4> kInnerGroups{{
    {0, 5, 2, 4, 7, 84},
    {336, 7, 4, 20, 5, 35},
    {1036, 9, 6, 48, 3, 10},
    {1516, 11, 8, 81, 1, 1},
}};

// Moves by one module in `direction` the width among from, from + step, ... that rounded
// furthest the other way (`error`: exact minus rounded); false when none can move (a width of 1
// never shrinks).
bool nudge(std::span<int> widths, std::span<float> error, std::size_t from, std::size_t step,
           int direction) noexcept {
  const std::size_t count = error.size();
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
}

// Which way one module moves between an odd and an even element at the least cost: +1 to an
// odd element from an even one, -1 the other way, 0 when neither can.
int parityMove(std::span<const int> widths, std::span<const float> error) noexcept {
  float bestCost = 0.0f;
  int bestDirection = 0;
  for (const int direction : {1, -1}) {
    float oddPick = 0.0f;
    float evenPick = 0.0f;
    bool oddFound = false;
    bool evenFound = false;
    for (std::size_t i = 0; i < error.size(); ++i) {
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
  return bestDirection;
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
  std::array<float, 14> errors{};
  const std::span<float> error = std::span(errors).first(count);
  int sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float exact =
        static_cast<float>(runs[i]) * static_cast<float>(modules) / static_cast<float>(total);
    widths[i] = std::max(1, static_cast<int>(std::lround(exact)));
    error[i] = exact - static_cast<float>(widths[i]);
    sum += widths[i];
  }
  // Whole modules that add up.
  for (int guard = 0; sum != modules && guard < modules; ++guard) {
    const int direction = sum < modules ? 1 : -1;
    if (!nudge(widths, error, 0, 1, direction)) {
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
  const int direction = parityMove(widths, error);
  return direction != 0 && nudge(widths, error, 0, 2, direction) &&
         nudge(widths, error, 1, 2, -direction);
}

int groupedCharacterValue(std::span<const int> widths, std::span<const TCharacterGroup> groups,
                          TGroupCounting counting) noexcept {
  std::array<int, 8> oddWidths{};
  std::array<int, 8> evenWidths{};
  const std::size_t half = widths.size() / 2;
  int oddSum = 0;
  for (std::size_t i = 0; i < half; ++i) {
    oddWidths[i] = widths[2 * i];
    evenWidths[i] = widths[2 * i + 1];
    oddSum += widths[2 * i];
  }
  for (const TCharacterGroup& group : groups) {
    if (group.oddModules != oddSum) {
      continue;
    }
    const int odd =
        widthsValue(std::span(oddWidths).first(half), group.oddWidest, counting.oddNeedsNarrow);
    const int even =
        widthsValue(std::span(evenWidths).first(half), group.evenWidest, counting.evenNeedsNarrow);
    if (odd < 0 || even < 0 || odd >= group.oddCount || even >= group.evenCount) {
      return -1;
    }
    return counting.oddMajor ? group.first + odd * group.evenCount + even
                             : group.first + even * group.oddCount + odd;
  }
  return -1;
}

int outerCharacterValue(std::span<const int> widths) noexcept {
  return groupedCharacterValue(widths, kOuterGroups, {false, true, true});
}

int innerCharacterValue(std::span<const int> widths) noexcept {
  return groupedCharacterValue(widths, kInnerGroups, {true, false, false});
}

}  // namespace tavoli::OneD::DataBar
