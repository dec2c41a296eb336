/*
 * Reads the digits on both sides of the middle guard and derives the leading digit, which has no
 * bars of its own, from the number sets of the left six.
 */
#include "engine/OneD/EAN13Reader.h"

namespace tavoli::OneD {

namespace {

// Parity of the left half (bit 5 = first digit, number set B = 1) for leading digits 0-9.
constexpr std::array<int, 10> kFirstDigitEncodings{0x00, 0x0B, 0x0D, 0x0E, 0x13,
                                                   0x19, 0x1C, 0x15, 0x16, 0x1A};

}  // namespace

int TEAN13Reader::DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                               std::string& resultString) {
  std::array<int, 4>& counters = FDecodeMiddleCounters;
  const int end = row.Size();
  int lgPatternFound = 0;
  int rowOffset = decodeSixLAndGDigits(row, counters, startRange[1], resultString, lgPatternFound);
  if (rowOffset < 0) {
    return -1;
  }

  int firstDigit = -1;
  for (int d = 0; d < 10; ++d) {
    // Sets A, A, B, A, B, B give binary 001011, 0x0B, so the leading digit is 1.
    if (lgPatternFound == kFirstDigitEncodings[static_cast<std::size_t>(d)]) {
      firstDigit = d;
      break;
    }
  }
  if (firstDigit < 0) {
    return -1;
  }
  resultString.insert(resultString.begin(), static_cast<char>('0' + firstDigit));

  const auto middleRange = findGuardPattern(row, rowOffset, true, kMiddlePattern);
  if (!middleRange) {
    return -1;
  }
  rowOffset = (*middleRange)[1];

  // Set C has set A's widths with the colours swapped, so the same patterns serve. The loop also
  // stops at the row's end, so the offset returned doesn't prove six digits.
  for (int x = 0; x < 6 && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!decodeDigit(row, counters, rowOffset, kLPatterns, bestMatch)) {
      return -1;
    }
    resultString.push_back(static_cast<char>('0' + bestMatch));
    for (const int c : counters) {
      rowOffset += c;
    }
  }
  return rowOffset;
}

}  // namespace tavoli::OneD
