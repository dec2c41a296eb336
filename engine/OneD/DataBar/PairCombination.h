// The two halves of a GS1 DataBar Omnidirectional symbol, each a finder with its outer and inner
// data characters, and their combination into the symbol's number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tavoli::OneD::DataBar {

// One half as read: which half, its finder's value, its characters' values and their share of
// the modulo-79 checksum. Left halves carry characters 1 and 2, right halves 3 and 4.
struct THalf {
  bool left = true;
  int finder = 0;
  int outer = 0;
  int inner = 0;
  int checksum = 0;
};

// The half whose finder value is `finder`, outer character `outerWidths` and inner character
// `innerWidths` (module widths in each character's reading order), or nullopt when a character
// has no value. REQUIRES: both spans hold eight widths.
[[nodiscard]] std::optional<THalf> halfOf(bool left, int finder, std::span<const int> outerWidths,
                                          std::span<const int> innerWidths) noexcept;

// The symbol's number (the thirteen GTIN digits, plus 10^13 when a composite part is linked)
// when the two halves' checksum agrees with their finders; nullopt otherwise.
[[nodiscard]] std::optional<std::uint64_t> combineHalves(const THalf& left,
                                                         const THalf& right) noexcept;

}  // namespace tavoli::OneD::DataBar
