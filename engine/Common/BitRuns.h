// Runs of one colour in a row of packed bits, found a word at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavoli::Common {

// Whether bit `x` of a row packed as TBitArray and TBitMatrix pack it (bit x % 32 of word x / 32)
// is set.
[[nodiscard]] inline bool bitAt(std::span<const std::uint32_t> row, int x) noexcept {
  return ((row[static_cast<std::size_t>(x >> 5)] >> (x & 31)) & 1u) != 0;
}

// How many bits from `from` (included) up to `end` (excluded) share the value of bit `from`:
// the length of the run that holds it, counted from there. `from` < `end` ≤ the row's bits.
[[nodiscard]] inline int runLengthFrom(std::span<const std::uint32_t> row, int from,
                                       int end) noexcept {
  const bool set = bitAt(row, from);
  int x = from;
  while (x < end) {
    const std::uint32_t word = row[static_cast<std::size_t>(x >> 5)] >> (x & 31);
    // The bits that end the run; the zeros shifted in above a set run end it too, which the
    // word's remaining width bounds anyway.
    const std::uint32_t differs = set ? ~word : word;
    const int available = 32 - (x & 31);
    if (differs != 0) {
      const int same = std::countr_zero(differs);
      if (same < available) {
        x += same;
        return (x < end ? x : end) - from;
      }
    }
    x += available;
  }
  return end - from;
}

}  // namespace tavoli::Common
