/*
 * Builds each half's values and its share of the checksum, then joins two halves into one number.
 * The shares are added only when halves meet, so halves read at different times can be paired
 * freely and a wrong pairing is caught by the finders.
 */
#include "engine/OneD/DataBar/PairCombination.h"

#include "engine/OneD/DataBar/CharacterValue.h"

namespace tavoli::OneD::DataBar {

namespace {

// Element i of characters 1 to 4 (each in its reading order) weighs 3^i modulo 79.
int weightedSum(std::span<const int> widths, int firstWeight) noexcept {
  int weight = firstWeight;
  int sum = 0;
  for (const int width : widths) {
    sum = (sum + width * weight) % 79;
    weight = weight * 3 % 79;
  }
  return sum;
}

constexpr int power3Mod79(int exponent) noexcept {
  int value = 1;
  for (int i = 0; i < exponent; ++i) {
    value = value * 3 % 79;
  }
  return value;
}

}  // namespace

std::optional<THalf> halfOf(bool left, int finder, std::span<const int> outerWidths,
                            std::span<const int> innerWidths) noexcept {
  THalf half;
  half.left = left;
  half.finder = finder;
  half.outer = outerCharacterValue(outerWidths);
  half.inner = innerCharacterValue(innerWidths);
  if (half.outer < 0 || half.inner < 0) {
    return std::nullopt;
  }
  // Characters 1, 2, 3, 4 take weights from 3^0, 3^8, 3^16 and 3^24.
  const int outerWeight = power3Mod79(left ? 0 : 16);
  // The four starting weights come to 1, 4, 16 and 64 modulo 79, for left outer, left inner, right
  // outer and right inner.
  const int innerWeight = power3Mod79(left ? 8 : 24);
  half.checksum =
      (weightedSum(outerWidths, outerWeight) + weightedSum(innerWidths, innerWeight)) % 79;
  return half;
}

std::optional<std::uint64_t> combineHalves(const THalf& left, const THalf& right) noexcept {
  if (!left.left || right.left) {
    return std::nullopt;
  }
  // The finder pair (left, right) counts 0-80 without 8 and 72, which the checksum never takes.
  int checksum = (left.checksum + right.checksum) % 79;
  // The order of the two steps matters: 71 becomes 72 here and then 73 below, which calls for
  // finders 8 and 1. Testing 72 first would leave it at the unused 72.
  if (checksum >= 8) {
    ++checksum;
  }
  if (checksum >= 72) {
    ++checksum;
  }
  if (checksum != 9 * left.finder + right.finder) {
    return std::nullopt;
  }
  // Mixed-radix digits: 4537077 is 1597 * 2841. Left characters 1 and 2 give 1599, right
  // characters 0 and 3 give 3, and the number is 4537077 * 1599 + 3.
  const std::uint64_t leftValue = std::uint64_t{1597} * static_cast<std::uint64_t>(left.outer) +
                                  static_cast<std::uint64_t>(left.inner);
  const std::uint64_t rightValue = std::uint64_t{1597} * static_cast<std::uint64_t>(right.outer) +
                                   static_cast<std::uint64_t>(right.inner);
  return std::uint64_t{4537077} * leftValue + rightValue;
}

}  // namespace tavoli::OneD::DataBar
