// The characters and finder patterns of GS1 DataBar Expanded: data characters of eight elements
// and seventeen modules, twelve bits each, and six finder patterns read either way round.
#pragma once

#include <span>

namespace tavoli::OneD::DataBar {

// The value (0-4095) of an Expanded character: eight module widths in its reading order; -1 for
// none.
[[nodiscard]] int expandedCharacterValue(std::span<const int> widths) noexcept;

// The finder (0-11: A1, A2, B1, B2, ... F2, the even ones read with their wide end first) that
// five runs are when read from the row's left, within half a module each; -1 for none.
// REQUIRES: runs.size() == 5.
[[nodiscard]] int expandedFinderValue(std::span<const int> runs) noexcept;

// Whether `finders` is the finder sequence of a symbol of that many pairs.
[[nodiscard]] bool isExpandedFinderSequence(std::span<const int> finders) noexcept;

// Whether `finders` begins the finder sequence of some symbol (of as many pairs or more).
[[nodiscard]] bool isExpandedFinderSequencePrefix(std::span<const int> finders) noexcept;

// The weight modulo 211 of element `element` (0-7, in reading order) of the character beside
// finder `finder` (0-11), on its left when `leftOfFinder`.
[[nodiscard]] int expandedWeight(int finder, bool leftOfFinder, int element) noexcept;

}  // namespace tavoli::OneD::DataBar
