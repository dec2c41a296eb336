// The value of a GS1 DataBar data character from its element widths: each group of odd and even
// elements is one of the ways to split a number of modules into so many widths, counted in
// order.
#pragma once

#include <span>

namespace tavoli::OneD::DataBar {

// Where `widths` (in modules, each 1 or more) comes among all width sequences of the same length
// and sum, each width at most `maxWidth` and, when `needsNarrow`, one of them exactly 1, in
// lexicographic order from 0; -1 when `widths` is not such a sequence.
// REQUIRES: 1 <= widths.size() <= 8, sum of widths <= 32.
[[nodiscard]] int widthsValue(std::span<const int> widths, int maxWidth, bool needsNarrow) noexcept;

// Rounds `runs` (pixels) to whole modules summing to `modules`, each 1 or more, whose odd
// elements (first, third, ...) sum to an even number when `oddSumEven`, to an odd one otherwise;
// the rounding that moves the runs least. False when the runs cannot be such widths.
// REQUIRES: runs.size() == widths.size(), 2 <= runs.size() <= 14, modules >= runs.size().
[[nodiscard]] bool moduleWidths(std::span<const int> runs, int modules, bool oddSumEven,
                                std::span<int> widths) noexcept;

// One group of a character set: the first value it gives, the module sum, widest width and number
// of width sequences of its odd elements, and the widest width and number of sequences of its
// even elements.
struct TCharacterGroup {
  int first;
  int oddModules;
  int oddWidest;
  int oddCount;
  int evenWidest;
  int evenCount;
};

// How a character set counts its values within a group: which elements need one width of 1, and
// whether the odd elements' value is the major one (value = first + odd · evenCount + even) or
// the even elements' (first + even · oddCount + odd).
struct TGroupCounting {
  bool oddNeedsNarrow;
  bool evenNeedsNarrow;
  bool oddMajor;
};

// The value of a character of `widths` (odd and even elements alternating, odd first) in the
// group whose odd module sum it has; -1 when no group has it or a sequence falls outside it.
// REQUIRES: widths.size() even and at most 16.
[[nodiscard]] int groupedCharacterValue(std::span<const int> widths,
                                        std::span<const TCharacterGroup> groups,
                                        TGroupCounting counting) noexcept;

// The value (0-2840) of an outer data character of DataBar Omnidirectional: eight widths, sixteen
// modules, in the character's reading order (from the symbol's edge); -1 for none.
[[nodiscard]] int outerCharacterValue(std::span<const int> widths) noexcept;

// The value (0-1596) of an inner data character: eight widths, fifteen modules, read from the
// symbol's middle; -1 for none.
[[nodiscard]] int innerCharacterValue(std::span<const int> widths) noexcept;

}  // namespace tavoli::OneD::DataBar
