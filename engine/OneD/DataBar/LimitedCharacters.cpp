/*
 * Turns the measured widths of a Limited symbol's three characters into values, and two data
 * values into one number. The check pattern's index has to equal the weighted sum of the data
 * widths before the number means anything; the functions here don't compare the two, so the caller
 * does. A data character without a value may be passed on as -1, since the final step rejects it.
 */
#include "engine/OneD/DataBar/LimitedCharacters.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/OneD/DataBar/CharacterValue.h"

namespace tavoli::OneD::DataBar {

namespace {

// Each row starts where the one before it ends, by the product of its fourth and sixth numbers:
// 6538 * 28 = 183064 starts the second. The last ends at 1996939 + 16632 = 2013571, which is
// kCharacterValues, so a change to one row shifts all those after it.
constexpr std::array<TCharacterGroup, 7> kGroups{{
    {0, 17, 6, 6538, 3, 28},
    {183064, 13, 5, 875, 4, 728},
    {820064, 9, 3, 28, 6, 6454},
    {1000776, 15, 5, 2415, 4, 203},
    {1491021, 11, 4, 203, 5, 2408},
    {1979845, 19, 8, 17094, 1, 1},
    {1996939, 7, 1, 1, 8, 16632},
}};

constexpr int kCharacterValues = 2013571;
// Equals 1000776 * kCharacterValues, so linked symbols are those whose left value is 1000776 or
// more.
constexpr std::uint64_t kLinkedOffset = 2015133531096ULL;

// The check patterns' widths, in the order of the values they stand for.
constexpr std::array<std::string_view, 89> kCheckPatterns{
    "11111111113311", "11111111123211", "11111111133111", "11111112113211", "11111112123111",
    "11111113113111", "11111211113211", "11111211123111", "11111212113111", "11111311113111",
    "11121111113211", "11121111123111", "11121112113111", "11121211113111", "11131111113111",
    "12111111113211", "12111111123111", "12111112113111", "12111211113111", "12121111113111",
    "13111111113111", "11111111212311", "11111111222211", "11111111232111", "11111112212211",
    "11111112222111", "11111113212111", "11111211212211", "11111211222111", "11111212212111",
    "11111311212111", "11121111212211", "11121111222111", "11121112212111", "11121211212111",
    "11131111212111", "12111111212211", "12111111222111", "12111112212111", "12111211212111",
    "12121111212111", "13111111212111", "11111111311311", "11111111321211", "11111112311211",
    "11121111311211", "12111111311211", "11111121112311", "11111121122211", "11111121132111",
    "11111122112211", "11121121112211", "11121121122111", "11121122112111", "11121221112111",
    "11131121112111", "12111121112211", "12111121122111", "12121121112111", "11112111112311",
    "11112111122211", "11112111132111", "11112112112211", "11112112122111", "11112211112211",
    "12112111112211", "12112111122111", "12112112112111", "12112211112111", "12122111112111",
    "13112111112111", "11211111112311", "11211111122211", "11211111132111", "11211112112211",
    "11211112122111", "11211113112111", "11211211112211", "11211211122111", "11221111112211",
    "21111111122211", "21111111132111", "21111112112211", "21111112122111", "21111113112111",
    "21111211122111", "21111212112111", "21121111122111", "21111111221211",
};

}  // namespace

int limitedCharacterValue(std::span<const int> widths) noexcept {
  return groupedCharacterValue(widths, kGroups, {false, true, true});
}

// Compares exact widths, with no tolerance, so the widths must already be rounded to whole
// modules.
int limitedCheckValue(std::span<const int> widths) noexcept {
  for (std::size_t value = 0; value < kCheckPatterns.size(); ++value) {
    const std::string_view pattern = kCheckPatterns[value];
    bool same = true;
    for (std::size_t i = 0; i < 14 && same; ++i) {
      same = widths[i] == pattern[i] - '0';
    }
    if (same) {
      return static_cast<int>(value);
    }
  }
  return -1;
}

int limitedChecksum(std::span<const int> leftWidths, std::span<const int> rightWidths) noexcept {
  // Element i of the 28 (left character first) weighs 3^i modulo 89.
  int weight = 1;
  int sum = 0;
  // The weight runs on from the left character into the right one, which starts at 3^14 = 20
  // modulo 89, so the order of the two spans matters.
  for (const std::span<const int> widths : {leftWidths, rightWidths}) {
    for (const int width : widths) {
      sum = (sum + width * weight) % 89;
      weight = weight * 3 % 89;
    }
  }
  return sum;
}

std::optional<std::uint64_t> limitedNumber(int left, int right) noexcept {
  if (left < 0 || right < 0 || left >= kCharacterValues || right >= kCharacterValues) {
    return std::nullopt;
  }
  // The product can pass 4 * 10^12, hence 64 bits. Left 1 and right 5 give 2013576, and so do left
  // 1000777 and right 5 once the linked offset is taken off.
  std::uint64_t number =
      static_cast<std::uint64_t>(left) * kCharacterValues + static_cast<std::uint64_t>(right);
  if (number >= kLinkedOffset) {
    number -= kLinkedOffset;
  }
  // Tested after the subtraction, because a linked number is above this limit until then; the
  // highest pairs still exceed it afterwards and are refused.
  if (number >= 2'000'000'000'000ULL) {
    return std::nullopt;
  }
  return number;
}

}  // namespace tavoli::OneD::DataBar
