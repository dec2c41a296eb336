/*
 * Reads the inside of an EAN-8 symbol: four digits, the middle guard and four more digits, each
 * search starting at the pixel where the previous one ended. Any step that fails ends the read
 * with -1.
 */
#include "engine/OneD/EAN8Reader.h"

namespace tavoli::OneD {

namespace {

// Four digits, the middle guard, four digits: 61 modules.
constexpr std::array<TUPCEANElement, 9> kLayout{
    {{4, 7}, {4, 7}, {4, 7}, {4, 7}, {5, 5}, {4, 7}, {4, 7}, {4, 7}, {4, 7}}};

}  // namespace

int TEAN8Reader::DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                              std::string& resultString) {
  std::array<int, 4>& counters = FDecodeMiddleCounters;
  counters.fill(0);
  const int end = row.Size();
  int rowOffset = startRange[1];
  const auto readHalf = [&] {
    for (int x = 0; x < 4 && rowOffset < end; ++x) {
      int bestMatch = -1;
      // One pattern table serves both halves: the right half swaps bars and spaces but keeps each
      // digit's four run widths.
      if (!decodeDigit(row, counters, rowOffset, kLPatterns, bestMatch)) {
        return false;
      }
      resultString.push_back(static_cast<char>('0' + bestMatch));
      for (const int c : counters) {
        rowOffset += c;
      }
    }
    return true;
  };
  if (!readHalf()) {
    return -1;
  }
  const auto middleRange = findGuardPattern(row, rowOffset, true, kMiddlePattern);
  if (!middleRange) {
    return -1;
  }
  rowOffset = (*middleRange)[1];
  if (!readHalf()) {
    return -1;
  }
  return rowOffset;
}

std::span<const TUPCEANElement> TEAN8Reader::elementLayout() const noexcept {
  return kLayout;
}

}  // namespace tavoli::OneD
