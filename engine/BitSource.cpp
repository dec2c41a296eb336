#include "engine/BitSource.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <string>

#include "engine/Exceptions.h"

namespace tavoli {

TBitSource::TBitSource(std::span<const std::uint8_t> bytes) noexcept : Fbytes(bytes) {
  assert(bytes.size() <= INT_MAX / 8);
}

int TBitSource::available() const noexcept {
  return 8 * (static_cast<int>(Fbytes.size()) - FByteOffset) - FBitOffset;
}

std::uint32_t TBitSource::readBits(int numBits) {
  if (numBits < 1 || numBits > 32 || numBits > available()) {
    throw EArgumentException(std::to_string(numBits) + "numBits");
  }
  const auto byteAt = [this](int offset) -> std::uint32_t {
    return Fbytes[static_cast<std::size_t>(offset)];
  };
  std::uint32_t result = 0;
  // The rest of a partly read byte first.
  if (FBitOffset > 0) {
    const int bitsLeft = 8 - FBitOffset;
    const int toRead = std::min(numBits, bitsLeft);
    const int bitsToNotRead = bitsLeft - toRead;
    const std::uint32_t mask = (0xFFu >> (8 - toRead)) << bitsToNotRead;
    result = (byteAt(FByteOffset) & mask) >> bitsToNotRead;
    numBits -= toRead;
    FBitOffset += toRead;
    if (FBitOffset == 8) {
      FBitOffset = 0;
      ++FByteOffset;
    }
  }
  // Whole bytes. At most 24 bits are held before a shift by 8, so nothing is lost.
  while (numBits >= 8) {
    result = (result << 8) | byteAt(FByteOffset);
    ++FByteOffset;
    numBits -= 8;
  }
  // The top bits of the next byte.
  if (numBits > 0) {
    const int bitsToNotRead = 8 - numBits;
    const std::uint32_t mask = (0xFFu >> bitsToNotRead) << bitsToNotRead;
    result = (result << numBits) | ((byteAt(FByteOffset) & mask) >> bitsToNotRead);
    FBitOffset += numBits;
  }
  return result;
}

}  // namespace tavoli
