// A two-dimensional picture of bits: the black matrix, a sampled module grid.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Common/BitArray.h"

namespace tavoli::Common {

// A width × height matrix of bits, a set bit being dark. Rows are rowSize() = ⌈width / 32⌉
// words each, stored one after the other; bit (x, y) is bit x % 32 of word
// y · rowSize() + x / 32. Heavy and single-owner, so move-only (Clone() copies on purpose); a
// moved-from matrix is 0 × 0. Not thread-safe for writing; concurrent reads are fine.
class TBitMatrix {
 public:
  // All bits clear. Throws EArgumentException "Both dimensions must be greater than 0" when
  // width or height is below 1.
  TBitMatrix(int width, int height);

  // A dimension × dimension matrix; same error.
  explicit TBitMatrix(int dimension);

  TBitMatrix(const TBitMatrix&) = delete;
  TBitMatrix& operator=(const TBitMatrix&) = delete;

  TBitMatrix(TBitMatrix&& other) noexcept
      : Fwidth(std::exchange(other.Fwidth, 0)),
        Fheight(std::exchange(other.Fheight, 0)),
        FrowSize(std::exchange(other.FrowSize, 0)),
        Fbits(std::move(other.Fbits)) {}

  TBitMatrix& operator=(TBitMatrix&& other) noexcept {
    Fwidth = std::exchange(other.Fwidth, 0);
    Fheight = std::exchange(other.Fheight, 0);
    FrowSize = std::exchange(other.FrowSize, 0);
    Fbits = std::move(other.Fbits);
    return *this;
  }

  ~TBitMatrix() = default;

  [[nodiscard]] int width() const noexcept { return Fwidth; }

  [[nodiscard]] int height() const noexcept { return Fheight; }

  // Words per row.
  [[nodiscard]] int rowSize() const noexcept { return FrowSize; }

  // True iff (x, y) is inside the matrix and set; false anywhere outside.
  [[nodiscard]] bool getBit(int x, int y) const noexcept {
    if (x < 0 || y < 0 || x >= Fwidth || y >= Fheight) {
      return false;
    }
    return ((Fbits[offset(x, y)] >> (x & 31)) & 1u) != 0;
  }

  // Sets (value true) or clears (false) one bit. REQUIRES: 0 <= x < width, 0 <= y < height.
  void setBit(int x, int y, bool value) noexcept {
    assert(x >= 0 && y >= 0 && x < Fwidth && y < Fheight);
    const std::uint32_t mask = 1u << (x & 31);
    if (value) {
      Fbits[offset(x, y)] |= mask;
    } else {
      Fbits[offset(x, y)] &= ~mask;
    }
  }

  // Inverts one bit. REQUIRES: as setBit.
  void flip(int x, int y) noexcept {
    assert(x >= 0 && y >= 0 && x < Fwidth && y < Fheight);
    Fbits[offset(x, y)] ^= 1u << (x & 31);
  }

  void clear() noexcept;

  // Sets every bit with left <= x < left + width and top <= y < top + height. Throws
  // EArgumentException, checked in this order: "Left and top must be non-negative",
  // "Height and width must be at least 1", "The region must fit inside the matrix".
  void setRegion(int left, int top, int width, int height);

  // Copies row y into `row` and returns `row`. A row of at least width() bits is cleared and
  // reused; a shorter one is replaced by a new TBitArray(width()). REQUIRES: 0 <= y < height.
  TBitArray& getRow(int y, TBitArray& row) const;

  // Copies the first rowSize() words of `row` into row y.
  // REQUIRES: 0 <= y < height, row.Bits().size() >= rowSize().
  void setRow(int y, const TBitArray& row);

  // Turns the matrix by 180 degrees: (x, y) moves to (width − 1 − x, height − 1 − y).
  void Rotate180();

  // [left, top, right − left, bottom − top] of the set bits (a single set bit gives
  // [x, y, 0, 0]), or nullopt when no bit is set.
  [[nodiscard]] std::optional<std::array<int, 4>> getEnclosingRectangle() const;

  // [x, y] of the lowest set bit of the first non-zero word in storage order, or nullopt.
  [[nodiscard]] std::optional<std::array<int, 2>> getTopLeftOnBit() const;

  // [x, y] of the highest set bit of the last non-zero word in storage order, or nullopt.
  [[nodiscard]] std::optional<std::array<int, 2>> getBottomRightOnBit() const;

  [[nodiscard]] TBitMatrix Clone() const;

  // True iff both have the same sizes and identical words.
  [[nodiscard]] bool Equals(const TBitMatrix& other) const noexcept;

  [[nodiscard]] bool operator==(const TBitMatrix& other) const noexcept { return Equals(other); }

  // 31-based hash over width (twice), height, rowSize and every word, wrapping in 32 bits.
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;

  // One line per row, "*" for a set bit and "." for a clear one, each line ending "\r\n".
  [[nodiscard]] std::string ToString() const;

  // Always throws ENotImplementedException "Converting to bitmap is not implemented yet!".
  [[noreturn]] void ToBitmap() const;

  // Every word, row after row; valid until the matrix is moved from or destroyed.
  [[nodiscard]] std::span<const std::uint32_t> bits() const noexcept { return Fbits; }

 private:
  TBitMatrix(int width, int height, int rowSize, std::vector<std::uint32_t> bits);

  [[nodiscard]] std::size_t offset(int x, int y) const noexcept {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(FrowSize) +
           static_cast<std::size_t>(x >> 5);
  }

  int Fwidth;
  int Fheight;
  int FrowSize;
  std::vector<std::uint32_t> Fbits;
};

// The square matrix whose bit (x, y) is rows[y][x]; nullopt when `rows` is empty or not square.
[[nodiscard]] std::optional<TBitMatrix> squareBitMatrix(const std::vector<std::vector<bool>>& rows);

}  // namespace tavoli::Common
