/*
 * Turns five pixel runs into sixteenths of a module and matches them against nine width patterns,
 * in integers at whatever pixel size the row has.
 */
#include "engine/OneD/DataBar/Finder.h"

#include <array>
#include <cstdlib>

namespace tavoli::OneD::DataBar {

namespace {

constexpr std::array<std::array<int, 5>, 9> kFinders{{
    {3, 8, 2, 1, 1},
    {3, 5, 5, 1, 1},
    {3, 3, 7, 1, 1},
    {3, 1, 9, 1, 1},
    {2, 7, 4, 1, 1},
    {2, 5, 6, 1, 1},
    {2, 3, 8, 1, 1},
    {1, 5, 7, 1, 1},
    {1, 3, 9, 1, 1},
}};

}  // namespace

std::optional<std::array<int, 5>> finderSixteenths(std::span<const int> runs) noexcept {
  int total = 0;
  for (const int run : runs) {
    total += run;
  }
  if (total < 15) {
    return std::nullopt;
  }
  // Runs 6, 16, 4, 2, 2 total 30 and scale to 48, 128, 32, 16, 16: modules 3, 8, 2, 1, 1, value 0.
  std::array<int, 5> scaled{};
  for (std::size_t i = 0; i < 5; ++i) {
    scaled[i] = runs[i] * 240 / total;
  }
  return scaled;
}

int finderValue(std::span<const int> runs) noexcept {
  const std::optional<std::array<int, 5>> scaled = finderSixteenths(runs);
  // The two narrow runs first: they rule out most of a row's windows cheaply.
  if (!scaled || !aboutModules((*scaled)[3], 1) || !aboutModules((*scaled)[4], 1)) {
    return -1;
  }
  // Widths halfway between modules can fit two patterns, and the lower value wins: 40, 48, 120
  // fits both 2 and 6.
  for (std::size_t value = 0; value < kFinders.size(); ++value) {
    bool fits = true;
    for (std::size_t i = 0; i < 3 && fits; ++i) {
      fits = aboutModules((*scaled)[i], kFinders[value][i]);
    }
    if (fits) {
      return static_cast<int>(value);
    }
  }
  return -1;
}

}  // namespace tavoli::OneD::DataBar
