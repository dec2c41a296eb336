// The characters of GS1 DataBar Limited: two data characters of fourteen elements and 26
// modules, and the check character between them, one of 89 patterns of eighteen modules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tavoli::OneD::DataBar {

// The value (0-2013570) of a Limited data character: fourteen module widths from its left edge,
// 26 modules in all; -1 for none.
[[nodiscard]] int limitedCharacterValue(std::span<const int> widths) noexcept;

// Which of the 89 check patterns (0-88) fourteen module widths are; -1 for none.
[[nodiscard]] int limitedCheckValue(std::span<const int> widths) noexcept;

// The check value (0-88) the two data characters' widths (fourteen each, from their left edges)
// call for.
[[nodiscard]] int limitedChecksum(std::span<const int> leftWidths,
                                  std::span<const int> rightWidths) noexcept;

// The symbol's thirteen GTIN digits from its two character values, or nullopt when they name no
// GTIN (a Limited GTIN starts with 0 or 1). A linked composite part does not change the digits.
[[nodiscard]] std::optional<std::uint64_t> limitedNumber(int left, int right) noexcept;

}  // namespace tavoli::OneD::DataBar
