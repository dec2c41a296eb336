/*
 * Keeps a picture of bits as one flat run of 32-bit words and works on it by pixel, by row or as a
 * whole. Row work goes through TBitArray: getRow copies a row's words out, setRow copies them
 * back, and Rotate180 combines the two with TBitArray::Reverse. The bounding, corner, equality and
 * hash methods read the words directly, so a set padding bit beyond the width in a row's last word
 * would change their results. setRegion keeps within the width, whereas setRow copies whole words,
 * padding included.
 */
#include "engine/Common/BitMatrix.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/Exceptions.h"
#include "engine/Platform/HugePages.h"

namespace tavoli::Common {

namespace {

// ⌈width / 32⌉ without the overflow of (width + 31) / 32 near INT_MAX. REQUIRES: width >= 1.
int rowWords(int width) noexcept {
  // Width 33 gives 1 + 1 = 2 words, width 64 gives 2 + 0.
  return (width >> 5) + ((width & 31) != 0 ? 1 : 0);
}

// Returns its argument so that it can run inside the initializer list: a bad dimension throws
// before the row size and the storage size are computed from it.
int validated(int dimension) {
  if (dimension < 1) {
    throw EArgumentException("Both dimensions must be greater than 0");
  }
  return dimension;
}

// The word must not be zero, which would give 32, a position in the next word.
int lowestSetBit(std::uint32_t word) noexcept {
  return std::countr_zero(word);
}

// The word must not be zero, which would give -1.
int highestSetBit(std::uint32_t word) noexcept {
  return 31 - std::countl_zero(word);
}

}  // namespace

TBitMatrix::TBitMatrix(int width, int height)
    : Fwidth(validated(width)),
      Fheight(validated(height)),
      FrowSize(rowWords(width)),
      Fbits(Platform::largeVector<std::uint32_t>(static_cast<std::size_t>(FrowSize) *
                                                 static_cast<std::size_t>(height))) {}

TBitMatrix::TBitMatrix(int dimension) : TBitMatrix(dimension, dimension) {}

// Takes the words as they are, without checking that there are rowSize · height of them; Clone
// passes a matching set.
TBitMatrix::TBitMatrix(int width, int height, int rowSize, std::vector<std::uint32_t> bits)
    : Fwidth(width), Fheight(height), FrowSize(rowSize), Fbits(std::move(bits)) {}

void TBitMatrix::clear() noexcept {
  std::fill(Fbits.begin(), Fbits.end(), 0);
}

void TBitMatrix::setRegion(int left, int top, int width, int height) {
  if (left < 0 || top < 0) {
    throw EArgumentException("Left and top must be non-negative");
  }
  if (width < 1 || height < 1) {
    throw EArgumentException("Height and width must be at least 1");
  }
  // 64-bit sums: left + width may exceed INT_MAX for a region far outside the matrix.
  if (std::int64_t{left} + width > Fwidth || std::int64_t{top} + height > Fheight) {
    throw EArgumentException("The region must fit inside the matrix");
  }
  // Neither sum can overflow here, since the check above bounds them by Fwidth and Fheight.
  const int right = left + width;
  const int bottom = top + height;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      Fbits[offset(x, y)] |= 1u << (x & 31);
    }
  }
}

// A reused row that is longer than the matrix is wide keeps its own Size(), so a search in it that
// finds nothing returns that size and not width().
TBitArray& TBitMatrix::getRow(int y, TBitArray& row) const {
  assert(y >= 0 && y < Fheight);
  if (row.Size() < Fwidth) {
    row = TBitArray(Fwidth);
  } else {
    row.clear();
  }
  const std::size_t rowStart = offset(0, y);
  for (int i = 0; i < FrowSize; ++i) {
    // setBulk addresses a word by a bit index inside it, and i << 5 is the first bit of word i.
    row.setBulk(i << 5, Fbits[rowStart + static_cast<std::size_t>(i)]);
  }
  return row;
}

void TBitMatrix::setRow(int y, const TBitArray& row) {
  assert(y >= 0 && y < Fheight);
  const std::span<const std::uint32_t> source = row.Bits();
  assert(source.size() >= static_cast<std::size_t>(FrowSize));
  std::copy_n(source.begin(), FrowSize, Fbits.begin() + static_cast<std::ptrdiff_t>(offset(0, y)));
}

void TBitMatrix::Rotate180() {
  // Both rows are exactly Fwidth bits long, which Reverse depends on: it mirrors about Size(), so
  // a longer row would land shifted.
  TBitArray topRow(Fwidth);
  TBitArray bottomRow(Fwidth);
  // For an odd height the middle row meets itself and is simply mirrored in place.
  for (int y = 0; y < (Fheight + 1) / 2; ++y) {
    // Height 5 pairs rows 0 and 4, 1 and 3, then 2 with itself. Both rows of a pair are copied out
    // before either is written back, or the second would be read already overwritten.
    const int mirrorY = Fheight - 1 - y;
    getRow(y, topRow);
    getRow(mirrorY, bottomRow);
    topRow.Reverse();
    bottomRow.Reverse();
    setRow(y, bottomRow);
    setRow(mirrorY, topRow);
  }
}

std::optional<std::array<int, 4>> TBitMatrix::getEnclosingRectangle() const {
  // The start values lie outside the picture on the opposite side, so the first set bit replaces
  // all four, and a picture without one leaves right below left.
  int left = Fwidth;
  int top = Fheight;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < Fheight; ++y) {
    const std::size_t rowStart = offset(0, y);
    for (int w = 0; w < FrowSize; ++w) {
      const std::uint32_t word = Fbits[rowStart + static_cast<std::size_t>(w)];
      if (word == 0) {
        continue;
      }
      const int firstX = w * 32;
      bottom = std::max(bottom, y);
      top = std::min(top, y);
      left = std::min(left, firstX + lowestSetBit(word));
      right = std::max(right, firstX + highestSetBit(word));
    }
  }
  if (right - left < 0 || bottom - top < 0) {
    return std::nullopt;
  }
  // These are differences, not counts: set bits from column 3 to column 10 give 7.
  return std::array<int, 4>{left, top, right - left, bottom - top};
}

std::optional<std::array<int, 2>> TBitMatrix::getTopLeftOnBit() const {
  const auto found =
      std::find_if(Fbits.begin(), Fbits.end(), [](std::uint32_t w) { return w != 0; });
  if (found == Fbits.end()) {
    return std::nullopt;
  }
  // With two words per row, index 5 is the second word of row 2, so x starts at 32. A matrix
  // without words has already returned, so FrowSize is not zero in the division.
  const auto index = static_cast<int>(found - Fbits.begin());
  return std::array<int, 2>{(index % FrowSize) * 32 + lowestSetBit(*found), index / FrowSize};
}

std::optional<std::array<int, 2>> TBitMatrix::getBottomRightOnBit() const {
  const auto found =
      std::find_if(Fbits.rbegin(), Fbits.rend(), [](std::uint32_t w) { return w != 0; });
  if (found == Fbits.rend()) {
    return std::nullopt;
  }
  // rend() - found counts the words up to and including the one found: if the last of 6 words is
  // set, the distance is 6 and the index 5.
  const auto index = static_cast<int>(Fbits.rend() - found) - 1;
  return std::array<int, 2>{(index % FrowSize) * 32 + highestSetBit(*found), index / FrowSize};
}

TBitMatrix TBitMatrix::Clone() const {
  return TBitMatrix(Fwidth, Fheight, FrowSize, Fbits);
}

bool TBitMatrix::Equals(const TBitMatrix& other) const noexcept {
  return Fwidth == other.Fwidth && Fheight == other.Fheight && FrowSize == other.FrowSize &&
         Fbits == other.Fbits;
}

// Reads the same sizes and words that Equals compares, so equal matrices have equal hashes.
std::int32_t TBitMatrix::GetHashCode() const noexcept {
  // Unsigned arithmetic wraps by definition; the final conversion is modulo 2^32 in C++20.
  auto hash = static_cast<std::uint32_t>(Fwidth);
  hash = 31u * hash + static_cast<std::uint32_t>(Fwidth);
  hash = 31u * hash + static_cast<std::uint32_t>(Fheight);
  hash = 31u * hash + static_cast<std::uint32_t>(FrowSize);
  for (const std::uint32_t word : Fbits) {
    hash = 31u * hash + word;
  }
  return static_cast<std::int32_t>(hash);
}

std::string TBitMatrix::ToString() const {
  std::string text;
  // The 2 makes room for the line ending of a row.
  text.reserve((static_cast<std::size_t>(Fwidth) + 2) * static_cast<std::size_t>(Fheight));
  for (int y = 0; y < Fheight; ++y) {
    for (int x = 0; x < Fwidth; ++x) {
      text += getBit(x, y) ? '*' : '.';
    }
    text += "\r\n";
  }
  return text;
}

void TBitMatrix::ToBitmap() const {
  throw ENotImplementedException("Converting to bitmap is not implemented yet!");
}

std::optional<TBitMatrix> squareBitMatrix(const std::vector<std::vector<bool>>& rows) {
  const std::size_t dimension = rows.size();
  if (dimension == 0) {
    return std::nullopt;
  }
  TBitMatrix bits(static_cast<int>(dimension));
  for (std::size_t y = 0; y < dimension; ++y) {
    // Lengths are checked while copying, so a bad later row discards a partly filled matrix.
    if (rows[y].size() != dimension) {
      return std::nullopt;
    }
    for (std::size_t x = 0; x < dimension; ++x) {
      if (rows[y][x]) {
        bits.setBit(static_cast<int>(x), static_cast<int>(y), true);
      }
    }
  }
  return bits;
}

}  // namespace tavoli::Common
