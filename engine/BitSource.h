// Reading bit fields, most significant bit first, from the corrected codewords of a symbol.
#pragma once

#include <cstdint>
#include <span>

namespace tavoli {

// A forward-only reader over a byte array it does not own: the caller keeps the bytes alive
// and unchanged for as long as the source is used. Not thread-safe (it advances on every read).
class TBitSource final {
 public:
  // Positions at the first bit. REQUIRES: bytes.size() <= INT_MAX / 8.
  explicit TBitSource(std::span<const std::uint8_t> bytes) noexcept;

  // Index of the next byte to read from.
  [[nodiscard]] int ByteOffset() const noexcept { return FByteOffset; }

  // Bits already read from that byte, 0 … 7.
  [[nodiscard]] int BitOffset() const noexcept { return FBitOffset; }

  // Bits left to read.
  [[nodiscard]] int available() const noexcept;

  // The next numBits bits as an unsigned number, the first bit read most significant. Throws
  // EArgumentException with the decimal numBits followed by "numBits" (for example
  // "33numBits") when numBits is outside 1 … 32 or fewer than numBits bits are left; nothing is
  // consumed then.
  std::uint32_t readBits(int numBits);

 private:
  std::span<const std::uint8_t> Fbytes;
  int FByteOffset = 0;
  int FBitOffset = 0;
};

}  // namespace tavoli
