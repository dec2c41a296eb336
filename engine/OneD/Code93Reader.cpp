/*
 * Turns a row's run widths into Code 93 text. The shared framing routine is handed
 * moduleRunPattern and patternToCharacter to turn runs into characters, and collects these in
 * FDecodeRowResult. decodeRow then checks that buffer, trims it and expands it, in that order.
 */
#include "engine/OneD/Code93Reader.h"

#include <algorithm>
#include <cstdint>

#include "engine/OneD/Code39Reader.h"

namespace tavoli::OneD {

namespace {

// "a" to "d" stand for the four shift characters ($), (%), (/) and (+).
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";

// The nine modules of each character, bit 8 = first module, set = bar, in the order of kAlphabet.
constexpr std::array<int, 48> kCharacterEncodings{
    276, 328, 324, 322, 296, 292, 290, 336, 274, 266, 424, 420, 418, 404, 402, 394,
    360, 356, 354, 308, 282, 344, 332, 326, 300, 278, 436, 434, 428, 422, 406, 410,
    364, 358, 310, 314, 302, 468, 466, 458, 366, 374, 430, 294, 474, 470, 306, 350};

constexpr int kAsteriskEncoding = kCharacterEncodings[47];

char patternToCharacter(int pattern) {
  return TOneDReader::characterOfPattern(pattern, kCharacterEncodings, kAlphabet);
}

}  // namespace

int TCode93Reader::moduleRunPattern(std::span<const int> counters) {
  std::int64_t sum = 0;
  for (const int c : counters) {
    sum += c;
  }
  // Guards the division by sum below.
  if (sum <= 0) {
    return -1;
  }
  int pattern = 0;
  for (std::size_t i = 0; i < counters.size(); ++i) {
    // Run width in modules (nine per character), in 1/256 units, rounded half up.
    const std::int64_t scaled = (std::int64_t{counters[i]} << kIntegerMathShift) * 9 / sum;
    int modules = static_cast<int>(scaled >> kIntegerMathShift);
    if ((scaled & 0xFF) > 127) {
      ++modules;
    }
    if (modules < 1 || modules > 4) {
      return -1;
    }
    if ((i & 1) == 0) {
      for (int j = 0; j < modules; ++j) {
        pattern = (pattern << 1) | 1;
      }
    } else {
      pattern <<= modules;
    }
  }
  // The rounded widths need not total nine. Fewer give a value below 256 and more give at least
  // 512, and no entry of kCharacterEncodings lies there.
  return pattern;
}

bool TCode93Reader::verifyCheckCharacter(std::string_view text, int position, int weightLimit) {
  int weight = 1;
  int total = 0;
  // Weights grow leftwards from the check character: for "AB" the total is 11 * 1 + 10 * 2 = 31,
  // so "V" must follow.
  for (int i = position - 1; i >= 0; --i) {
    total += weight * static_cast<int>(kAlphabet.find(text[static_cast<std::size_t>(i)]));
    if (++weight > weightLimit) {
      weight = 1;
    }
  }
  return text[static_cast<std::size_t>(position)] ==
         kAlphabet[static_cast<std::size_t>(total % 47)];
}

std::unique_ptr<TReadResult> TCode93Reader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                      const TDecodeHints* hints) {
  const auto read = readAsteriskFramed(row, FCounters, moduleRunPattern, patternToCharacter,
                                       kAsteriskEncoding, FDecodeRowResult);
  // The stop character is followed by a one-module termination bar.
  if (!read || read->stop.nextBar == row.Size()) {
    return nullptr;
  }
  if (FDecodeRowResult.size() < 2) {
    return nullptr;
  }
  const int length = static_cast<int>(FDecodeRowResult.size());
  // The second check also covers the first check character, so both must still be in the buffer.
  if (!verifyCheckCharacter(FDecodeRowResult, length - 2, 20) ||
      !verifyCheckCharacter(FDecodeRowResult, length - 1, 15)) {
    return nullptr;
  }
  // Check characters can be "a" to "d" themselves, so they must go before expansion takes them for
  // shifts.
  FDecodeRowResult.resize(FDecodeRowResult.size() - 2);

  std::string resultString = expandFullAsciiPairs(FDecodeRowResult, "abcd");
  // Empty means a bad shift pair or no data: "00" alone passes both checks.
  if (resultString.empty()) {
    return nullptr;
  }

  return rowResult(std::move(resultString), {}, TBarcodeFormat::CODE_93, read->left(),
                   read->right(), rowNumber, hints);
}

}  // namespace tavoli::OneD
