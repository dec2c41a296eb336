/*
 * Turns two readings of a symbol's format word into an error-correction level and data mask by
 * finding the nearest of 32 valid code words. Both readings compete in one search over a table
 * built at compile time. A second search, with the mask XOR-ed onto both, runs only if the first
 * finds nothing close enough.
 */
#include "engine/QrCode/Internal/FormatInformation.h"

#include <array>
#include <limits>

namespace tavoli::QrCode::Internal {
namespace {

struct TFormatEntry {
  int maskedWord;
  int data;
};

constexpr std::array<TFormatEntry, 32> kFormatInfoDecodeLookup = [] {
  std::array<TFormatEntry, 32> table{};
  for (int data = 0; data < 32; ++data) {
    table[static_cast<std::size_t>(data)] = {formatCodeWord(data) ^ kFormatInfoMask, data};
  }
  return table;
}();

constexpr std::array<int, 16> kBitsSetInHalfByte{0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

std::optional<TFormatInformation> doDecodeFormatInformation(int maskedFormatInfo1,
                                                            int maskedFormatInfo2) {
  int bestDifference = std::numeric_limits<int>::max();
  int bestFormatInfo = 0;
  for (const TFormatEntry& entry : kFormatInfoDecodeLookup) {
    // An exact match on either copy wins at once, even over a near match found earlier.
    if (entry.maskedWord == maskedFormatInfo1 || entry.maskedWord == maskedFormatInfo2) {
      return TFormatInformation(entry.data);
    }
    int bitsDifference = TFormatInformation::numBitsDiffering(maskedFormatInfo1, entry.maskedWord);
    // Strictly less, so on a tie the earlier candidate stays.
    if (bitsDifference < bestDifference) {
      bestFormatInfo = entry.data;
      bestDifference = bitsDifference;
    }
    if (maskedFormatInfo1 != maskedFormatInfo2) {
      bitsDifference = TFormatInformation::numBitsDiffering(maskedFormatInfo2, entry.maskedWord);
      if (bitsDifference < bestDifference) {
        bestFormatInfo = entry.data;
        bestDifference = bitsDifference;
      }
    }
  }
  // Valid code words differ in at least 7 bits, so a reading within 3 of one is at least 4 from
  // any other.
  if (bestDifference <= 3) {
    return TFormatInformation(bestFormatInfo);
  }
  return std::nullopt;
}

}  // namespace

// For example 13 (binary 01101) gives level bits 1 and mask 5.
TFormatInformation::TFormatInformation(int formatInfo)
    : FErrorCorrectionLevel(&TErrorCorrectionLevel::forBits((formatInfo >> 3) & 3)),
      FDataMask(static_cast<std::uint8_t>(formatInfo & 7)) {}

std::optional<TFormatInformation> TFormatInformation::decodeFormatInformation(
    int maskedFormatInfo1, int maskedFormatInfo2) {
  if (auto format = doDecodeFormatInformation(maskedFormatInfo1, maskedFormatInfo2)) {
    return format;
  }
  return doDecodeFormatInformation(maskedFormatInfo1 ^ kFormatInfoMask,
                                   maskedFormatInfo2 ^ kFormatInfoMask);
}

int TFormatInformation::numBitsDiffering(int a, int b) noexcept {
  // Unsigned, so the shifts bring in zeros; a difference of 0x13 counts 2 + 1 = 3.
  const auto x = static_cast<std::uint32_t>(a ^ b);
  int count = 0;
  for (int shift = 0; shift < 32; shift += 4) {
    count += kBitsSetInHalfByte[(x >> shift) & 0x0F];
  }
  return count;
}

}  // namespace tavoli::QrCode::Internal
