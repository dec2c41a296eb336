/*
 * Decodes an Interleaved 2 of 5 symbol from one row of pixels. decodeRow finds the start pattern,
 * then the stop pattern on the reversed row, reads digit pairs between the two and accepts the
 * text only if its length passes. The start search must come first, because it measures the narrow
 * width that both quiet-zone tests use.
 */
#include "engine/OneD/ITFReader.h"

#include <algorithm>
#include <vector>

namespace tavoli::OneD {

namespace {

// Floor(256 * 0.42) and Floor(256 * 0.78).
constexpr int kMaxAvgVariance = 107;
constexpr int kMaxIndividualVariance = 199;

constexpr int kW = 3;  // a wide element is three narrow widths
constexpr int kN = 1;

constexpr std::array<int, 4> kStartPattern{kN, kN, kN, kN};
// The closing wide bar, narrow space and narrow bar, met from the right on the mirrored row.
constexpr std::array<int, 3> kEndPatternReversed{kN, kN, kW};

// Each digit has two wide and three narrow elements, 9 units in all, so TRunsMatch works out the
// unit width just once for the ten candidates.
constexpr std::array<std::array<int, 5>, 10> kPatterns{{
    {kN, kN, kW, kW, kN},  // 0
    {kW, kN, kN, kN, kW},  // 1
    {kN, kW, kN, kN, kW},  // 2
    {kW, kW, kN, kN, kN},  // 3
    {kN, kN, kW, kN, kW},  // 4
    {kW, kN, kW, kN, kN},  // 5
    {kN, kW, kW, kN, kN},  // 6
    {kN, kN, kN, kW, kW},  // 7
    {kW, kN, kN, kW, kN},  // 8
    {kN, kW, kN, kW, kN},  // 9
}};

constexpr std::array<int, 5> kDefaultAllowedLengths{6, 8, 10, 12, 14};
// Must stay equal to the largest default length; decodeRow also accepts anything longer than this,
// whatever the caller lists.
constexpr int kLargestDefaultAllowedLength = 14;

}  // namespace

int TITFReader::matchDigit(std::span<const int> counters) {
  int bestVariance = kMaxAvgVariance;
  int bestMatch = -1;
  TRunsMatch match(counters, kMaxIndividualVariance);
  for (int i = 0; i < static_cast<int>(kPatterns.size()); ++i) {
    // Passing the best variance so far lets poor candidates drop out early. Runs 3,2,6,5,2 total
    // 18, so a unit is 512; against digit 0 the mismatches sum to 512, and 512 / 18 gives 28, well
    // under 107.
    const int variance = match.variance(kPatterns[static_cast<std::size_t>(i)], bestVariance);
    if (variance < bestVariance) {
      bestVariance = variance;
      bestMatch = i;
    }
  }
  return bestMatch;
}

// Digits are added in pairs, so a successful read has an even length. An empty payload also
// returns true, with no digits added.
bool TITFReader::decodeDigitPairs(const Common::TBitArray& row, int payloadStart, int payloadEnd,
                                  std::string& resultString) {
  std::array<int, 10> counterDigitPair{};
  std::array<int, 5> counterBlack{};
  std::array<int, 5> counterWhite{};
  while (payloadStart < payloadEnd) {
    if (!recordPattern(row, payloadStart, counterDigitPair)) {
      return false;
    }
    // The start pattern ends with a space, so the payload begins on a bar: even runs are bars, odd
    // runs spaces.
    for (std::size_t k = 0; k < 5; ++k) {
      counterBlack[k] = counterDigitPair[2 * k];
      counterWhite[k] = counterDigitPair[2 * k + 1];
    }
    const int first = matchDigit(counterBlack);
    if (first < 0) {
      return false;
    }
    resultString.push_back(static_cast<char>('0' + first));
    const int second = matchDigit(counterWhite);
    if (second < 0) {
      return false;
    }
    resultString.push_back(static_cast<char>('0' + second));
    for (const int c : counterDigitPair) {
      payloadStart += c;
    }
  }
  return true;
}

std::optional<std::array<int, 2>> TITFReader::findItfGuard(const Common::TBitArray& row,
                                                           int rowOffset,
                                                           std::span<const int> pattern) {
  std::array<int, 4> storage{};
  return findRunWindow(row, rowOffset, false, std::span<int>(storage).first(pattern.size()),
                       [pattern](std::span<const int> counters, int, int) {
                         return patternVariance(counters, pattern, kMaxIndividualVariance,
                                                kMaxAvgVariance) < kMaxAvgVariance;
                       });
}

bool TITFReader::hasQuietZone(const Common::TBitArray& row, int position) const {
  // Ten narrow widths of white, or white up to the row's edge when the pattern is closer.
  int quietCount = static_cast<int>(std::min<long long>(10LL * FNarrowLineWidth, position));
  // With a narrow width of 3 and a pattern at 40, pixels 39 down to 10 must be white; at position
  // 0 nothing is checked and the test passes.
  for (int i = position - 1; quietCount > 0 && i >= 0; --i) {
    if (row.GetBit(i)) {
      break;
    }
    --quietCount;
  }
  return quietCount <= 0;
}

std::optional<std::array<int, 2>> TITFReader::findStartGuard(const Common::TBitArray& row) {
  const int endStart = row.getNextSet(0);
  if (endStart == row.Size()) {
    return std::nullopt;
  }
  const auto startPattern = findItfGuard(row, endStart, kStartPattern);
  if (!startPattern) {
    return std::nullopt;
  }
  // Arithmetic shift of a non-negative width.
  FNarrowLineWidth = ((*startPattern)[1] - (*startPattern)[0]) >> 2;
  // Must follow the width assignment, which this test reads: a start pattern over [20, 33) gives
  // 13 >> 2 = 3.
  if (!hasQuietZone(row, (*startPattern)[0])) {
    return std::nullopt;
  }
  return startPattern;
}

std::optional<std::array<int, 2>> TITFReader::findEndGuard(Common::TBitArray& row) {
  // Reversed, the stop pattern comes first and its quiet zone lies at lower indexes, where
  // hasQuietZone looks. Each exit below reverses the row again.
  row.Reverse();
  const int endStart = row.getNextSet(0);
  std::optional<std::array<int, 2>> endPattern;
  if (endStart < row.Size()) {
    endPattern = findItfGuard(row, endStart, kEndPatternReversed);
  }
  if (!endPattern || !hasQuietZone(row, (*endPattern)[0])) {
    row.Reverse();
    return std::nullopt;
  }
  const int size = row.Size();
  // A half-open range swaps its ends when mirrored: in a row of 200, [15, 25) becomes [175, 185).
  const std::array<int, 2> converted{size - (*endPattern)[1], size - (*endPattern)[0]};
  row.Reverse();
  return converted;
}

std::unique_ptr<TReadResult> TITFReader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                   const TDecodeHints* hints) {
  const auto startRange = findStartGuard(row);
  if (!startRange) {
    return nullptr;
  }
  const auto endRange = findEndGuard(row);
  if (!endRange) {
    return nullptr;
  }
  std::string resultString;
  resultString.reserve(20);
  if (!decodeDigitPairs(row, (*startRange)[1], (*endRange)[0], resultString)) {
    return nullptr;
  }

  std::span<const int> allowedLengths = kDefaultAllowedLengths;
  int maxAllowedLength = kLargestDefaultAllowedLength;
  if (hints != nullptr) {
    if (const auto* lengths = hints->valueAs<std::vector<int>>(TDecodeHintType::ALLOWED_LENGTHS);
        lengths != nullptr && !lengths->empty()) {
      allowedLengths = *lengths;
      // Starts from 0 so that the caller's own largest entry sets the limit. With the list {4},
      // six digits pass because 6 > 4; keeping 14 here would reject them.
      maxAllowedLength = 0;
    }
  }
  const int length = static_cast<int>(resultString.size());
  // An ALLOWED_LENGTHS entry of 0 must not turn an empty row section into a result.
  if (length == 0) {
    return nullptr;
  }
  bool lengthOK = length > kLargestDefaultAllowedLength;
  if (!lengthOK) {
    for (const int allowed : allowedLengths) {
      if (length == allowed) {
        lengthOK = true;
        break;
      }
      maxAllowedLength = std::max(maxAllowedLength, allowed);
    }
    if (!lengthOK && length > maxAllowedLength) {
      lengthOK = true;
    }
  }
  if (!lengthOK) {
    return nullptr;
  }

  // The two points are the inner edges of the guards, where the payload starts and ends.
  return rowResult(std::move(resultString), {}, TBarcodeFormat::ITF,
                   static_cast<float>((*startRange)[1]), static_cast<float>((*endRange)[0]),
                   rowNumber, hints);
}

}  // namespace tavoli::OneD
