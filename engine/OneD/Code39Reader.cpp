#include "engine/OneD/Code39Reader.h"

#include <array>
#include <utility>

namespace tavoli::OneD {

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";

// Wide elements per character, bit 8 = first bar, in the order of kAlphabet.
constexpr std::array<int, 44> kCharacterEncodings{
    52,  289, 97,  352, 49,  304, 112, 37,  292, 100, 265, 73,  328, 25, 280,
    88,  13,  268, 76,  28,  259, 67,  322, 19,  274, 82,  7,   262, 70, 22,
    385, 193, 448, 145, 400, 208, 133, 388, 196, 148, 168, 162, 138, 42};

constexpr int kAsteriskEncoding = kCharacterEncodings[39];

// The check character's values: the 43 data characters without the start/stop "*", whose place
// in kAlphabet would shift "$", "/", "+" and "%" by one.
constexpr std::string_view kCheckAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
static_assert(kCheckAlphabet.size() == 43);

// The character of `pattern`, or '\0' when no character has it.
char patternToCharacter(int pattern) {
  return TOneDReader::characterOfPattern(pattern, kCharacterEncodings, kAlphabet);
}

}  // namespace

std::string expandFullAsciiPairs(std::string_view encoded, std::string_view escapes) {
  std::string decoded;
  decoded.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    const std::size_t kind = escapes.find(c);
    if (kind == std::string_view::npos) {
      decoded.push_back(c);
      continue;
    }
    if (i + 1 >= encoded.size()) {
      return {};
    }
    const char next = encoded[++i];
    int value = -1;
    switch (kind) {
      case 3:  // +A-+Z: a-z
        if (next >= 'A' && next <= 'Z') {
          value = next + 32;
        }
        break;
      case 0:  // $A-$Z: control characters 1-26
        if (next >= 'A' && next <= 'Z') {
          value = next - 64;
        }
        break;
      case 1:
        // The Code 39 full-ASCII table: %A-%E ESC..US, %F-%J ;..?, %K-%O [..._, %P-%T {..DEL,
        // %U NUL, %V @, %W `. %X-%Z stay unassigned here.
        if (next >= 'A' && next <= 'E') {
          value = next - 38;
        } else if (next >= 'F' && next <= 'J') {
          value = next - 11;
        } else if (next >= 'K' && next <= 'O') {
          value = next + 16;
        } else if (next >= 'P' && next <= 'T') {
          value = next + 43;
        } else if (next == 'U') {
          value = 0;
        } else if (next == 'V') {
          value = '@';
        } else if (next == 'W') {
          value = '`';
        }
        break;
      default:  // '/': /A-/O "!".."/", /Z ":"
        if (next >= 'A' && next <= 'O') {
          value = next - 32;
        } else if (next == 'Z') {
          value = ':';
        }
        break;
    }
    if (value < 0) {
      return {};
    }
    decoded.push_back(static_cast<char>(value));
  }
  return decoded;
}

std::string TCode39Reader::expandFullAscii(std::string_view encoded) {
  return expandFullAsciiPairs(encoded, "$%/+");
}

int TCode39Reader::narrowWidePattern(std::span<const int> counters) {
  // The narrowest threshold that leaves at most three runs wider is the fourth widest run: the
  // runs are three wide and the rest narrow exactly when the third widest is wider than it.
  // Every window of every row goes through here, so one pass keeps the four widest.
  std::array<int, 4> widest{0, 0, 0, 0};
  for (const int counter : counters) {
    std::size_t k = widest.size();
    while (k > 0 && counter > widest[k - 1]) {
      if (k < widest.size()) {
        widest[k] = widest[k - 1];
      }
      --k;
    }
    if (k < widest.size()) {
      widest[k] = counter;
    }
  }
  const int threshold = widest[3];
  // Runs of no width are never narrow ones: with fewer than four runs of some width, no
  // threshold leaves exactly three wider.
  if (threshold <= 0 || widest[2] == threshold) {
    return -1;
  }
  // No wide element may be half of all the wide width or more.
  if (widest[0] * 2 >= widest[0] + widest[1] + widest[2]) {
    return -1;
  }
  const std::size_t numCounters = counters.size();
  int pattern = 0;
  for (std::size_t i = 0; i < numCounters; ++i) {
    if (counters[i] > threshold) {
      pattern |= 1 << (numCounters - 1 - i);
    }
  }
  return pattern;
}

std::unique_ptr<TReadResult> TCode39Reader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                      const TDecodeHints* hints) {
  const auto read = readAsteriskFramed(row, FCounters, narrowWidePattern, patternToCharacter,
                                       kAsteriskEncoding, FDecodeRowResult);
  if (!read) {
    return nullptr;
  }
  // Half the stop character's width of white after it, unless it ends at the row's edge.
  const TStopCharacter& stop = read->stop;
  const int whiteSpaceAfterEnd = stop.nextBar - stop.start - stop.width;
  if (stop.nextBar != row.Size() && whiteSpaceAfterEnd * 2 < stop.width) {
    return nullptr;
  }

  if (FUsingCheckDigit) {
    // Empty text has no check character to read.
    if (FDecodeRowResult.empty()) {
      return nullptr;
    }
    const std::size_t max = FDecodeRowResult.size() - 1;
    int total = 0;
    for (std::size_t i = 0; i < max; ++i) {
      const std::size_t value = kCheckAlphabet.find(FDecodeRowResult[i]);
      if (value == std::string_view::npos) {
        return nullptr;
      }
      total += static_cast<int>(value);
    }
    if (FDecodeRowResult[max] != kCheckAlphabet[static_cast<std::size_t>(total % 43)]) {
      return nullptr;
    }
    FDecodeRowResult.pop_back();
  }

  if (FDecodeRowResult.empty()) {
    return nullptr;
  }

  std::string resultString = FExtendedMode ? expandFullAscii(FDecodeRowResult) : FDecodeRowResult;
  if (resultString.empty()) {
    return nullptr;
  }

  return rowResult(std::move(resultString), {}, TBarcodeFormat::CODE_39, read->left(),
                   read->right(), rowNumber, hints);
}

}  // namespace tavoli::OneD
