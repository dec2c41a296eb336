#include "engine/OneD/Code128Reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tavoli::OneD {

namespace {

// Floor(256 * 0.25) and Floor(256 * 0.7).
constexpr int kMaxAvgVariance = 64;
constexpr int kMaxIndividualVariance = 179;

constexpr int kCodeShift = 98;
constexpr int kCodeCodeC = 99;
constexpr int kCodeCodeB = 100;
constexpr int kCodeCodeA = 101;
constexpr int kCodeFnc1 = 102;
constexpr int kCodeStartA = 103;
constexpr int kCodeStartB = 104;
constexpr int kCodeStartC = 105;
constexpr int kCodeStop = 106;

std::span<const int> patternOf(int code) {
  return std::span<const int>(TCode128Reader::kCodePatterns[static_cast<std::size_t>(code)])
      .first(6);
}

// Code 128 characters run up to 255 (the upper half via FNC4): kept as code points so dropping
// the check character's text never cuts a UTF-8 sequence, and encoded once at the end.
std::string toUtf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (const char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::optional<std::array<int, 3>> TCode128Reader::findStartCode(const Common::TBitArray& row) {
  std::array<int, 6> counters{};
  int startCode = -1;
  const auto window = findRunWindow(
      row, 0, false, counters, [&row, &startCode](std::span<const int> runs, int start, int end) {
        int bestVariance = kMaxAvgVariance;
        startCode = -1;
        for (int code = kCodeStartA; code <= kCodeStartC; ++code) {
          const int variance = patternVariance(runs, patternOf(code), kMaxIndividualVariance);
          if (variance < bestVariance) {
            bestVariance = variance;
            startCode = code;
          }
        }
        // Half the start character's width of white before it, or white up to the row's edge.
        const int quietStart = std::max(0, start - (end - start) / 2);
        return startCode >= 0 && row.isRange(quietStart, start, false);
      });
  if (!window) {
    return std::nullopt;
  }
  return std::array<int, 3>{(*window)[0], (*window)[1], startCode};
}

int TCode128Reader::readCodeValue(const Common::TBitArray& row, std::span<int> counters,
                                  int rowOffset) {
  if (!recordPattern(row, rowOffset, counters)) {
    return -1;
  }
  int bestVariance = kMaxAvgVariance;
  int bestMatch = -1;
  for (int d = 0; d < static_cast<int>(TCode128Reader::kCodePatterns.size()); ++d) {
    const int variance = patternVariance(counters, patternOf(d), kMaxIndividualVariance);
    if (variance < bestVariance) {
      bestVariance = variance;
      bestMatch = d;
    }
  }
  return bestMatch;
}

std::unique_ptr<TReadResult> TCode128Reader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) {
  const bool convertFnc1 = hints != nullptr && hints->contains(TDecodeHintType::ASSUME_GS1);
  const auto startPatternInfo = findStartCode(row);
  if (!startPatternInfo) {
    return nullptr;
  }
  const int startCode = (*startPatternInfo)[2];
  std::vector<std::uint8_t> rawCodes;
  rawCodes.reserve(20);
  rawCodes.push_back(static_cast<std::uint8_t>(startCode));

  int codeSet = startCode == kCodeStartA   ? kCodeCodeA
                : startCode == kCodeStartB ? kCodeCodeB
                                           : kCodeCodeC;
  bool done = false;
  bool isNextShifted = false;
  bool upperLatch = false;
  bool upperShift = false;
  std::u32string result;
  result.reserve(20);

  int lastStart = (*startPatternInfo)[0];
  int nextStart = (*startPatternInfo)[1];
  std::array<int, 6> counters{};
  int lastCode = 0;
  int code = 0;
  int checksumTotal = startCode;
  int multiplier = 0;

  // Appends an A/B character, moved into the upper half when exactly one FNC4 state is on.
  const auto appendText = [&](int lower, int upper) {
    result.push_back(static_cast<char32_t>(upperShift == upperLatch ? lower : upper));
    upperShift = false;
  };
  const auto fnc4 = [&] {
    if (!upperLatch && upperShift) {
      upperLatch = true;
      upperShift = false;
    } else if (upperLatch && upperShift) {
      upperLatch = false;
      upperShift = false;
    } else {
      upperShift = true;
    }
  };
  // An FNC1 right after the start marks GS1-128 (]C1); after one letter or one pair of digits
  // it marks an application's own data (]C2). Either is no character of the text, except that
  // the GS1 hint spells the identifier out in front. Anywhere else an FNC1 separates two fields.
  char symbologyModifier = '0';
  bool fnc1Seen = false;
  // The text and identifier before the last symbol character, which is the check character:
  // what it did as data is undone at the end.
  std::size_t textBeforeLast = 0;
  char modifierBeforeLast = '0';
  const auto isLetter = [](char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
  };
  const auto fnc1 = [&] {
    const bool first = !fnc1Seen && result.empty();
    const bool second =
        !fnc1Seen && ((result.size() == 1 && isLetter(result[0])) ||
                      (result.size() == 2 && codeSet == kCodeCodeC && rawCodes.size() == 3));
    fnc1Seen = true;
    if (first) {
      symbologyModifier = '1';
      if (convertFnc1) {
        result += U"]C1";
      }
    } else if (second) {
      symbologyModifier = '2';
    } else {
      result.push_back(char32_t{29});
    }
  };

  while (!done) {
    const bool unshift = isNextShifted;
    isNextShifted = false;
    lastCode = code;
    code = readCodeValue(row, counters, nextStart);
    if (code < 0) {
      return nullptr;
    }
    rawCodes.push_back(static_cast<std::uint8_t>(code));
    if (code != kCodeStop) {
      textBeforeLast = result.size();
      modifierBeforeLast = symbologyModifier;
      ++multiplier;
      // At most one symbol character per 11 pixels of a row of at most INT_MAX pixels, each
      // weighted sum term below 107 * 2^31 / 11: kept in 32 bits only modulo 103.
      checksumTotal = (checksumTotal + (multiplier % 103) * code) % 103;
    }
    lastStart = nextStart;
    for (const int c : counters) {
      nextStart += c;
    }
    if (code == kCodeStartA || code == kCodeStartB || code == kCodeStartC) {
      return nullptr;
    }

    switch (codeSet) {
      case kCodeCodeA:
        if (code < 64) {
          appendText(code + 32, code + 160);
        } else if (code < 96) {
          appendText(code - 64, code + 64);
        } else {
          switch (code) {
            case kCodeFnc1:
              fnc1();
              break;
            case kCodeShift:
              isNextShifted = true;
              codeSet = kCodeCodeB;
              break;
            case kCodeCodeB:
              codeSet = kCodeCodeB;
              break;
            case kCodeCodeC:
              codeSet = kCodeCodeC;
              break;
            case kCodeCodeA:
              fnc4();
              break;
            case kCodeStop:
              done = true;
              break;
            default:  // FNC2, FNC3
              break;
          }
        }
        break;
      case kCodeCodeB:
        if (code < 96) {
          appendText(code + 32, code + 160);
        } else {
          switch (code) {
            case kCodeFnc1:
              fnc1();
              break;
            case kCodeShift:
              isNextShifted = true;
              codeSet = kCodeCodeA;
              break;
            case kCodeCodeA:
              codeSet = kCodeCodeA;
              break;
            case kCodeCodeC:
              codeSet = kCodeCodeC;
              break;
            case kCodeCodeB:
              fnc4();
              break;
            case kCodeStop:
              done = true;
              break;
            default:  // FNC2, FNC3
              break;
          }
        }
        break;
      default:  // code set C
        if (code < 100) {
          result.push_back(static_cast<char32_t>(U'0' + code / 10));
          result.push_back(static_cast<char32_t>(U'0' + code % 10));
        } else {
          switch (code) {
            case kCodeFnc1:
              fnc1();
              break;
            case kCodeCodeA:
              codeSet = kCodeCodeA;
              break;
            case kCodeCodeB:
              codeSet = kCodeCodeB;
              break;
            case kCodeStop:
              done = true;
              break;
            default:
              break;
          }
        }
        break;
    }

    if (unshift) {
      codeSet = codeSet == kCodeCodeA ? kCodeCodeB : kCodeCodeA;
    }
  }

  const int lastPatternSize = nextStart - lastStart;

  // About 6.5 modules of white after the stop's final bar, or white up to the row's end.
  nextStart = row.getNextUnset(nextStart);
  if (!row.isRange(nextStart, std::min(row.Size(), nextStart + (nextStart - lastStart) / 2),
                   false)) {
    return nullptr;
  }

  // The check character was counted into the running sum like data; take it back out.
  checksumTotal = (checksumTotal - (multiplier % 103) * (lastCode % 103)) % 103;
  if (checksumTotal < 0) {
    checksumTotal += 103;
  }
  if (checksumTotal != lastCode) {
    return nullptr;
  }

  if (result.empty()) {
    return nullptr;
  }
  // The check character was interpreted like data: drop its text (an FNC1's separator too).
  result.resize(textBeforeLast);
  symbologyModifier = modifierBeforeLast;

  auto read = rowResult(toUtf8(result), std::move(rawCodes), TBarcodeFormat::CODE_128,
                        centreOf((*startPatternInfo)[0], (*startPatternInfo)[1]),
                        centreOf(lastStart, lastStart + lastPatternSize), rowNumber, hints);
  if (symbologyModifier != '0') {
    read->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                      TResultMetaData::CreateStringMetadata(std::string("]C") + symbologyModifier));
  }
  return read;
}

}  // namespace tavoli::OneD
