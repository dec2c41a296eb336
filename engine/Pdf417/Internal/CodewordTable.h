// The PDF417 symbol characters: each codeword value 0…928 is drawn in three clusters (0, 3
// and 6, used on rows 0, 1, 2 mod 3) as four bars and four spaces 17 modules wide.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tavoli::Pdf417::Internal {

inline constexpr int kCodewordModules = 17;
inline constexpr int kNumberOfCodewords = 929;

// A symbol character as its 17 modules, leftmost in bit 16, bars 1.
using TPattern = std::uint32_t;

// The cluster number (0, 3, 6, or another value for no valid character) of eight element
// widths in modules, bar first: (b1 − b2 + b3 − b4) mod 9 over the bars.
[[nodiscard]] int clusterOfWidths(std::span<const int, 8> widths) noexcept;

// The pattern of eight element widths (bar first); 0 when they do not add up to 17 modules or
// one is outside 1…6.
[[nodiscard]] TPattern patternOfWidths(std::span<const int, 8> widths) noexcept;

// The value a pattern stands for in cluster 0, 3 or 6 (`clusterIndex` 0, 1, 2); −1 when the
// pattern is none of that cluster's characters. A binary search in a table built at compile
// time.
[[nodiscard]] int codewordOfPattern(TPattern pattern, int clusterIndex) noexcept;

// The pattern of `value` (0…928) in cluster `clusterIndex` (0, 1, 2).
[[nodiscard]] TPattern patternOfCodeword(int value, int clusterIndex) noexcept;

// The eight element widths of a pattern, bar first.
[[nodiscard]] std::array<int, 8> widthsOfPattern(TPattern pattern) noexcept;

}  // namespace tavoli::Pdf417::Internal
