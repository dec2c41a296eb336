#include "engine/OneD/DataBar/ExpandedCharacters.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "engine/OneD/DataBar/CharacterValue.h"
#include "engine/OneD/DataBar/Finder.h"

namespace tavoli::OneD::DataBar {

namespace {

constexpr std::array<TCharacterGroup, 5> kGroups{{
    {0, 12, 7, 87, 2, 4},
    {348, 10, 5, 52, 4, 20},
    {1388, 8, 4, 30, 5, 52},
    {2948, 6, 3, 10, 6, 104},
    {3988, 4, 1, 1, 8, 204},
}};

// Finders A to F from their wide end; the narrow end's two runs are one module each.
constexpr std::array<std::array<int, 3>, 6> kFinders{{
    {1, 8, 4},
    {3, 6, 4},
    {3, 4, 6},
    {3, 2, 8},
    {2, 6, 5},
    {2, 2, 9},
}};

// The finder sequences of symbols of 2 to 11 pairs, terminated by -1.
constexpr std::array<std::array<int, 11>, 10> kSequences{{
    {0, 1, -1},
    {0, 3, 2, -1},
    {0, 5, 2, 7, -1},
    {0, 9, 2, 7, 4, -1},
    {0, 9, 2, 7, 6, 11, -1},
    {0, 9, 2, 7, 8, 11, 10, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, -1},
    {0, 1, 2, 3, 4, 5, 6, 9, 8, -1},
    {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, -1},
    {0, 1, 2, 3, 4, 7, 6, 9, 8, 11, 10},
}};

}  // namespace

int expandedCharacterValue(std::span<const int> widths) noexcept {
  const int value = groupedCharacterValue(widths, kGroups, {true, false, true});
  return value < 4096 ? value : -1;
}

int expandedFinderValue(std::span<const int> runs) noexcept {
  const std::optional<std::array<int, 5>> sixteenths = finderSixteenths(runs);
  if (!sixteenths) {
    return -1;
  }
  const std::array<int, 5>& scaled = *sixteenths;
  const auto narrow = [&scaled](std::size_t i) {
    return aboutModules(scaled[i], 1);
  };
  const bool wideFirst = narrow(3) && narrow(4);
  const bool narrowFirst = narrow(0) && narrow(1);
  if (!wideFirst && !narrowFirst) {
    return -1;
  }
  for (std::size_t value = 0; value < kFinders.size(); ++value) {
    bool fits = wideFirst;
    for (std::size_t i = 0; i < 3 && fits; ++i) {
      fits = aboutModules(scaled[i], kFinders[value][i]);
    }
    if (fits) {
      return static_cast<int>(2 * value);
    }
    fits = narrowFirst;
    for (std::size_t i = 0; i < 3 && fits; ++i) {
      fits = aboutModules(scaled[4 - i], kFinders[value][i]);
    }
    if (fits) {
      return static_cast<int>(2 * value + 1);
    }
  }
  return -1;
}

bool isExpandedFinderSequence(std::span<const int> finders) noexcept {
  if (finders.size() < 2 || finders.size() > 11) {
    return false;
  }
  const auto& sequence = kSequences[finders.size() - 2];
  for (std::size_t i = 0; i < finders.size(); ++i) {
    if (sequence[i] != finders[i]) {
      return false;
    }
  }
  return finders.size() == 11 || sequence[finders.size()] == -1;
}

bool isExpandedFinderSequencePrefix(std::span<const int> finders) noexcept {
  for (std::size_t pairs = std::max<std::size_t>(finders.size(), 2); pairs <= 11; ++pairs) {
    const auto& sequence = kSequences[pairs - 2];
    if (std::equal(finders.begin(), finders.end(), sequence.begin())) {
      return true;
    }
  }
  return false;
}

int expandedWeight(int finder, bool leftOfFinder, int element) noexcept {
  // Characters weigh as if every finder stood in the order A1 A2 B1 ...: the one left of finder
  // f is character 2f of that order, the one right of it 2f + 1; the check character (0) does
  // not count, so character c starts at 3^(8(c - 1)).
  const int exponent = 8 * (2 * finder + (leftOfFinder ? 0 : 1) - 1) + element;
  int weight = 1;
  for (int i = 0; i < exponent; ++i) {
    weight = weight * 3 % 211;
  }
  return weight;
}

}  // namespace tavoli::OneD::DataBar
