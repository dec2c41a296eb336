/*
 * Supplies the steps in which UPC-E departs from the shared reader: six digits, a longer end guard
 * and a check on expanded text. DecodeMiddle turns the digits and their parity into eight
 * characters, and verifyCheckDigit widens these to twelve for the shared modulo-10 rule.
 */
#include "engine/OneD/UPCEReader.h"

namespace tavoli::OneD {

namespace {

// Six digits: 42 modules.
constexpr std::array<TUPCEANElement, 6> kLayout{{{4, 7}, {4, 7}, {4, 7}, {4, 7}, {4, 7}, {4, 7}}};

// Parity of the six digits (bit 5 = first digit, number set B = 1), by number system 0/1 and
// check digit 0-9.
constexpr std::array<std::array<int, 10>, 2> kNumSysAndCheckDigitPatterns{{
    {0x38, 0x34, 0x32, 0x31, 0x2C, 0x26, 0x23, 0x2A, 0x29, 0x25},
    {0x07, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A},
}};

}  // namespace

int TUPCEReader::DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                              std::string& resultString) {
  int lgPatternFound = 0;
  const int rowOffset =
      decodeSixLAndGDigits(row, FDecodeMiddleCounters, startRange[1], resultString, lgPatternFound);
  if (rowOffset < 0) {
    return -1;
  }

  // The 20 entries all differ, so at most one matches. Parity 0x26 (100110: first, fourth and
  // fifth digit in set B) is entry [0][5], which turns 123456 into 01234565.
  for (std::size_t numSys = 0; numSys <= 1; ++numSys) {
    for (std::size_t d = 0; d < 10; ++d) {
      if (lgPatternFound == kNumSysAndCheckDigitPatterns[numSys][d]) {
        resultString.insert(resultString.begin(), static_cast<char>('0' + numSys));
        resultString.push_back(static_cast<char>('0' + d));
        return rowOffset;
      }
    }
  }
  return -1;
}

std::optional<TGuardRange> TUPCEReader::decodeEndGuard(const Common::TBitArray& row, int endStart) {
  // A digit ends with a bar, so the guard after it has to begin with white.
  return findGuardPattern(row, endStart, true, kUPCEEndPattern);
}

bool TUPCEReader::verifyCheckDigit(std::string_view s) const {
  // Too short (the row ended early) to expand: the base rule would refuse such text too.
  if (s.size() != 8) {
    return false;
  }
  return checkStandardUPCEANChecksum(convertUPCEtoUPCA(s));
}

std::string TUPCEReader::convertUPCEtoUPCA(std::string_view upce) {
  // The last of the six digits tells where the zeros go back in. 04252614 ends its six in 1 and
  // becomes 042100005264; 01234565 ends them in 6 and becomes 012345000065.
  const std::string_view m = upce.substr(1, 6);
  std::string result;
  result.reserve(12);
  result.push_back(upce[0]);
  const char lastChar = m[5];
  switch (lastChar) {
    case '0':
    case '1':
    case '2':
      result.append(m.substr(0, 2));
      result.push_back(lastChar);
      result.append("0000");
      result.append(m.substr(2, 3));
      break;
    case '3':
      result.append(m.substr(0, 3));
      result.append("00000");
      result.append(m.substr(3, 2));
      break;
    case '4':
      result.append(m.substr(0, 4));
      result.append("00000");
      result.push_back(m[4]);
      break;
    default:
      result.append(m.substr(0, 5));
      result.append("0000");
      result.push_back(lastChar);
      break;
  }
  result.push_back(upce[7]);
  return result;
}

std::span<const TUPCEANElement> TUPCEReader::elementLayout() const noexcept {
  return kLayout;
}

}  // namespace tavoli::OneD
