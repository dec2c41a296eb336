// A row of bits, packed least significant bit first into 32-bit words; a set bit is dark.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tavoli::Common {

// One bit row. The engine's row interface, its only implementation and the helpers that made it
// are folded into this one value type: nothing needs dynamic dispatch, and the linear readers
// reuse one row object across every row of a picture instead of sharing rows between holders.
// Bit i lives in word i / 32 at bit position i % 32. Copyable; a moved-from row is empty
// (size 0, no words). Not thread-safe: one row belongs to one reader at a time.
class TBitArray {
 public:
  // An empty row (size 0) with one word of storage.
  TBitArray();

  // `size` clear bits in (size + 31) / 32 words. Throws EArgumentException
  // "size must be at least 1." for size < 1.
  explicit TBitArray(int size);

  TBitArray(const TBitArray&) = default;
  TBitArray& operator=(const TBitArray&) = default;

  TBitArray(TBitArray&& other) noexcept
      : Fbits(std::move(other.Fbits)), Fsize(std::exchange(other.Fsize, 0)) {}

  TBitArray& operator=(TBitArray&& other) noexcept {
    Fbits = std::move(other.Fbits);
    Fsize = std::exchange(other.Fsize, 0);
    return *this;
  }

  ~TBitArray() = default;

  // REQUIRES: 0 <= i < 32 * Bits().size().
  [[nodiscard]] bool GetBit(int i) const noexcept {
    assert(i >= 0);
    return ((Fbits[wordIndex(i)] >> (i & 31)) & 1u) != 0;
  }

  // Sets bit i when `value` is true; false leaves the bit as it is (rows are cleared before
  // they are filled, so callers only ever set). REQUIRES: as GetBit.
  void SetBit(int i, bool value) noexcept {
    assert(i >= 0);
    if (value) {
      Fbits[wordIndex(i)] |= 1u << (i & 31);
    }
  }

  // The word storage itself; valid until the row is resized (appendBit, assignment).
  [[nodiscard]] std::span<const std::uint32_t> Bits() const noexcept { return Fbits; }

  [[nodiscard]] std::span<std::uint32_t> Bits() noexcept { return Fbits; }

  [[nodiscard]] int Size() const noexcept { return Fsize; }

  // (Size + 7) / 8.
  [[nodiscard]] int SizeInBytes() const noexcept { return (Fsize + 7) >> 3; }

  // Index of the first set bit at or after `from`, or Size() when there is none.
  // REQUIRES: from >= 0.
  [[nodiscard]] int getNextSet(int from) const noexcept { return nextWithComplement(from, 0); }

  // Index of the first clear bit at or after `from`, or Size() when there is none.
  // REQUIRES: from >= 0.
  [[nodiscard]] int getNextUnset(int from) const noexcept {
    return nextWithComplement(from, ~std::uint32_t{0});
  }

  // Replaces the whole word holding bit i (word i / 32) by `newBits`.
  // REQUIRES: 0 <= i < 32 * Bits().size().
  void setBulk(int i, std::uint32_t newBits) noexcept {
    assert(i >= 0);
    Fbits[wordIndex(i)] = newBits;
  }

  // Sets bits start … ending − 1. Throws EArgumentException "Start is greater than end" when
  // ending < start. REQUIRES: 0 <= start, ending <= 32 * Bits().size().
  void setRange(int start, int ending);

  // Appends one bit at index Size(), growing the storage when it is full.
  void appendBit(bool bit);

  // Bit i moves to Size() − 1 − i for every i < Size(); bits past Size() end up clear.
  void Reverse() noexcept;

  // Clears every word (the size is kept).
  void clear() noexcept;

  // True iff every bit in start … ending − 1 equals `value`: true for an empty range, false
  // when ending < start. REQUIRES: 0 <= start, ending <= 32 * Bits().size().
  [[nodiscard]] bool isRange(int start, int ending, bool value) const noexcept;

 private:
  // The search behind getNextSet (complement 0) and getNextUnset (all ones): whole words that
  // hold no wanted bit are skipped, then the lowest wanted bit is counted. Inline: the row
  // readers call it once for every run of every row they read.
  [[nodiscard]] int nextWithComplement(int from, std::uint32_t complement) const noexcept {
    assert(from >= 0);
    if (from >= Fsize) {
      return Fsize;
    }
    std::size_t index = wordIndex(from);
    std::uint32_t word = (Fbits[index] ^ complement) & (~std::uint32_t{0} << (from & 31));
    while (word == 0) {
      if (++index == Fbits.size()) {
        return Fsize;
      }
      word = Fbits[index] ^ complement;
    }
    // Bits past the size may be set (complemented padding is all ones), hence the clamp.
    const int found = static_cast<int>(index * 32) + std::countr_zero(word);
    return found < Fsize ? found : Fsize;
  }

  [[nodiscard]] static std::size_t wordIndex(int i) noexcept {
    return static_cast<std::size_t>(i >> 5);
  }

  std::vector<std::uint32_t> Fbits;
  int Fsize = 0;
};

}  // namespace tavoli::Common
