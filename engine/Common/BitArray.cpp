#include "engine/Common/BitArray.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/Exceptions.h"

namespace tavoli::Common {

namespace {

// Words needed for `bits` bits, without the overflow of (bits + 31) / 32 near INT_MAX.
std::size_t wordsFor(int bits) {
  return static_cast<std::size_t>(bits >> 5) + ((bits & 31) != 0 ? 1 : 0);
}

// Bits firstBit … lastBit of a word, both inclusive; 0 <= firstBit <= lastBit <= 31.
constexpr std::uint32_t rangeMask(int firstBit, int lastBit) noexcept {
  return (~std::uint32_t{0} << firstBit) & (~std::uint32_t{0} >> (31 - lastBit));
}

// Calls visit(word, mask) for each word the bits [start, ending) touch, mask selecting the range's
// bits in it, until visit returns false; returns whether every call returned true. The range
// must be nonempty.
template <typename Visit>
bool visitRangeWords(int start, int ending, Visit visit) {
  const int last = ending - 1;
  const int firstWord = start >> 5;
  const int lastWord = last >> 5;
  for (int i = firstWord; i <= lastWord; ++i) {
    const int firstBit = i > firstWord ? 0 : start & 31;
    const int lastBit = i < lastWord ? 31 : last & 31;
    if (!visit(static_cast<std::size_t>(i), rangeMask(firstBit, lastBit))) {
      return false;
    }
  }
  return true;
}

// Mirrors a word: swap neighbouring bits, then pairs, nibbles, bytes and half-words.
constexpr std::uint32_t reverseBits(std::uint32_t x) noexcept {
  x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
  x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
  x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
  x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
  return (x >> 16) | (x << 16);
}

static_assert(reverseBits(1u) == 0x80000000u);
static_assert(reverseBits(0x0000000Fu) == 0xF0000000u);
static_assert(reverseBits(0x12345678u) == 0x1E6A2C48u);

}  // namespace

TBitArray::TBitArray() : Fbits(1, 0) {}

TBitArray::TBitArray(int size) {
  if (size < 1) {
    throw EArgumentException("size must be at least 1.");
  }
  Fbits.assign(wordsFor(size), 0);
  Fsize = size;
}

void TBitArray::setRange(int start, int ending) {
  if (ending < start) {
    throw EArgumentException("Start is greater than end");
  }
  if (ending == start) {
    return;
  }
  assert(start >= 0 && wordsFor(ending) <= Fbits.size());
  static_cast<void>(visitRangeWords(start, ending, [&](std::size_t word, std::uint32_t mask) {
    Fbits[word] |= mask;
    return true;
  }));
}

bool TBitArray::isRange(int start, int ending, bool value) const noexcept {
  if (ending < start) {
    return false;
  }
  if (ending == start) {
    return true;
  }
  assert(start >= 0 && wordsFor(ending) <= Fbits.size());
  return visitRangeWords(start, ending, [&](std::size_t word, std::uint32_t mask) {
    return (Fbits[word] & mask) == (value ? mask : 0);
  });
}

void TBitArray::appendBit(bool bit) {
  assert(Fsize < std::numeric_limits<int>::max());
  if (wordsFor(Fsize + 1) > Fbits.size()) {
    // resize keeps the vector's geometric capacity growth, so appending n bits is O(n).
    Fbits.resize(wordsFor(Fsize + 1), 0);
  }
  if (bit) {
    Fbits[wordIndex(Fsize)] |= 1u << (Fsize & 31);
  }
  ++Fsize;
}

void TBitArray::Reverse() noexcept {
  const std::size_t used = wordsFor(Fsize);
  // Mirroring the used words and their order puts bit i at 32·used − 1 − i; storage beyond the
  // used words is cleared.
  std::reverse(Fbits.begin(), Fbits.begin() + static_cast<std::ptrdiff_t>(used));
  for (std::size_t i = 0; i < used; ++i) {
    Fbits[i] = reverseBits(Fbits[i]);
  }
  std::fill(Fbits.begin() + static_cast<std::ptrdiff_t>(used), Fbits.end(), 0);

  // The padding of the last word now sits at the bottom: shift the run down by its width,
  // which also drops whatever the padding held.
  const int offset = static_cast<int>(used * 32) - Fsize;
  if (offset == 0) {
    return;
  }
  for (std::size_t i = 0; i + 1 < used; ++i) {
    Fbits[i] = (Fbits[i] >> offset) | (Fbits[i + 1] << (32 - offset));
  }
  Fbits[used - 1] >>= offset;
}

void TBitArray::clear() noexcept {
  std::fill(Fbits.begin(), Fbits.end(), 0);
}

}  // namespace tavoli::Common
