#include "engine/OneD/Code128Reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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

// Runs of a character in modules of 1 to 4, two bits each (width - 1): the key of the pattern
// they spell.
constexpr std::size_t kWidthKeys = std::size_t{1} << 12;

// The first character each key spells, or -1.
constexpr std::array<std::int8_t, kWidthKeys> kCodeByWidths = [] {
  std::array<std::int8_t, kWidthKeys> table{};
  table.fill(-1);
  for (std::size_t code = TCode128Reader::kCodePatterns.size(); code-- > 0;) {
    std::size_t key = 0;
    for (std::size_t i = 0; i < 6; ++i) {
      key |= static_cast<std::size_t>(TCode128Reader::kCodePatterns[code][i] - 1) << (2 * i);
    }
    table[key] = static_cast<std::int8_t>(code);
  }
  return table;
}();

// The character whose pattern the runs spell once each is rounded to whole modules (11 in all),
// or -1.
int codeByWidths(std::span<const int> counters) {
  std::int64_t total = 0;
  for (const int c : counters) {
    total += c;
  }
  if (total <= 0) {
    return -1;
  }
  std::size_t key = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::int64_t modules = (std::int64_t{counters[i]} * 22 + total) / (2 * total);
    if (modules < 1 || modules > 4) {
      return -1;
    }
    key |= static_cast<std::size_t>(modules - 1) << (2 * i);
  }
  return kCodeByWidths[key];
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

// What a symbol character does in a code set (ISO/IEC 15417 table 1).
enum class TAction : std::uint8_t {
  None,  // FNC2, FNC3
  Text,
  Digits,
  Fnc1,
  Fnc4,
  Shift,
  LatchA,
  LatchB,
  LatchC,
  Stop,
};

// Code set A, B or C (0, 1, 2) and code value to action.
constexpr std::array<std::array<TAction, 107>, 3> kActions = [] {
  std::array<std::array<TAction, 107>, 3> actions{};
  for (std::size_t set = 0; set < 3; ++set) {
    auto& a = actions[set];
    a.fill(TAction::None);
    for (std::size_t code = 0; code < (set == 2 ? 100u : 96u); ++code) {
      a[code] = set == 2 ? TAction::Digits : TAction::Text;
    }
    a[kCodeFnc1] = TAction::Fnc1;
    a[kCodeStop] = TAction::Stop;
  }
  // A and B: SHIFT to the other, latch to C, their own code is FNC4, the other's a latch.
  actions[0][kCodeShift] = TAction::Shift;
  actions[0][kCodeCodeB] = TAction::LatchB;
  actions[0][kCodeCodeC] = TAction::LatchC;
  actions[0][kCodeCodeA] = TAction::Fnc4;
  actions[1][kCodeShift] = TAction::Shift;
  actions[1][kCodeCodeA] = TAction::LatchA;
  actions[1][kCodeCodeC] = TAction::LatchC;
  actions[1][kCodeCodeB] = TAction::Fnc4;
  actions[2][kCodeCodeA] = TAction::LatchA;
  actions[2][kCodeCodeB] = TAction::LatchB;
  return actions;
}();

// The text of a Code 128 symbol as its characters are read: code sets, SHIFT, FNC4's upper half
// and FNC1's meaning at the start. One symbol, one thread.
class TCode128Text {
 public:
  // Where the text stood before a character, to take that character back.
  struct TMark {
    std::size_t length;
    char modifier;
  };

  TCode128Text(int startCode, bool convertFnc1)
      : FCodeSet(startCode - kCodeStartA), FConvertFnc1(convertFnc1) {
    FText.reserve(20);
  }

  // Applies code value `code` (not a start character), the `rawCount`-th code value of the
  // symbol counting the start; true at the stop character.
  bool apply(int code, std::size_t rawCount) {
    const bool unshift = FNextShifted;
    FNextShifted = false;
    bool stop = false;
    switch (kActions[static_cast<std::size_t>(FCodeSet)][static_cast<std::size_t>(code)]) {
      case TAction::Text:
        appendText(code);
        break;
      case TAction::Digits:
        FText.push_back(U'0' + static_cast<char32_t>(code / 10));
        FText.push_back(U'0' + static_cast<char32_t>(code % 10));
        break;
      case TAction::Fnc1:
        fnc1(rawCount);
        break;
      case TAction::Fnc4:
        fnc4();
        break;
      case TAction::Shift:
        FNextShifted = true;
        FCodeSet = 1 - FCodeSet;
        break;
      case TAction::LatchA:
        FCodeSet = 0;
        break;
      case TAction::LatchB:
        FCodeSet = 1;
        break;
      case TAction::LatchC:
        FCodeSet = 2;
        break;
      case TAction::Stop:
        stop = true;
        break;
      case TAction::None:
        break;
    }
    if (unshift) {
      FCodeSet = FCodeSet == 0 ? 1 : 0;
    }
    return stop;
  }

  [[nodiscard]] TMark mark() const noexcept { return {FText.size(), FModifier}; }

  void restore(TMark mark) {
    FText.resize(mark.length);
    FModifier = mark.modifier;
  }

  [[nodiscard]] bool empty() const noexcept { return FText.empty(); }

  // '0' for none, '1' for GS1-128, '2' for an application's own FNC1 data.
  [[nodiscard]] char symbologyModifier() const noexcept { return FModifier; }

  [[nodiscard]] std::string utf8() const { return toUtf8(FText); }

 private:
  // An A/B character, moved into the upper half when exactly one FNC4 state is on.
  void appendText(int code) {
    // Code set A puts control characters (0-31) at 64-95; the rest of A and all of B is ASCII
    // from the space on.
    const int lower = FCodeSet == 0 && code >= 64 ? code - 64 : code + 32;
    FText.push_back(static_cast<char32_t>(FUpperShift == FUpperLatch ? lower : lower + 128));
    FUpperShift = false;
  }

  void fnc4() {
    if (FUpperShift) {
      FUpperLatch = !FUpperLatch;
      FUpperShift = false;
    } else {
      FUpperShift = true;
    }
  }

  // An FNC1 right after the start marks GS1-128 (]C1); after one letter or one pair of digits
  // it marks an application's own data (]C2). Either is no character of the text, except that
  // the GS1 hint spells the identifier out in front. Anywhere else an FNC1 separates two fields.
  void fnc1(std::size_t rawCount) {
    const auto isLetter = [](char32_t c) {
      return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    };
    const bool first = !FFnc1Seen && FText.empty();
    const bool second = !FFnc1Seen && ((FText.size() == 1 && isLetter(FText[0])) ||
                                       (FText.size() == 2 && FCodeSet == 2 && rawCount == 3));
    FFnc1Seen = true;
    if (first) {
      FModifier = '1';
      if (FConvertFnc1) {
        FText += U"]C1";
      }
    } else if (second) {
      FModifier = '2';
    } else {
      FText.push_back(char32_t{29});
    }
  }

  std::u32string FText;
  int FCodeSet;
  bool FConvertFnc1;
  bool FNextShifted = false;
  bool FUpperLatch = false;
  bool FUpperShift = false;
  bool FFnc1Seen = false;
  char FModifier = '0';
};

}  // namespace

std::optional<std::array<int, 3>> TCode128Reader::findStartCode(const Common::TBitArray& row) {
  std::array<int, 6> counters{};
  int startCode = -1;
  const auto window = findRunWindow(
      row, 0, false, counters, [&row, &startCode](std::span<const int> runs, int start, int end) {
        // Half the start character's width of white before it, or white up to the row's edge:
        // looked at first, as inside a symbol it is seldom there.
        const int quietStart = std::max(0, start - (end - start) / 2);
        if (!row.isRange(quietStart, start, false)) {
          return false;
        }
        int bestVariance = kMaxAvgVariance;
        startCode = -1;
        TRunsMatch match(runs, kMaxIndividualVariance);
        for (int code = kCodeStartA; code <= kCodeStartC; ++code) {
          const int variance = match.variance(patternOf(code), bestVariance);
          if (variance < bestVariance) {
            bestVariance = variance;
            startCode = code;
          }
        }
        return startCode >= 0;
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
  TRunsMatch match(counters, kMaxIndividualVariance);
  // The character the rounded widths spell is nearly always the best match: measured first, it
  // lets every other pattern stop at its first runs. The best is the same as in plain order,
  // ties going to the first: an earlier pattern as good as the best so far replaces it.
  const int guess = codeByWidths(counters);
  if (guess >= 0) {
    bestVariance = std::min(bestVariance, match.variance(patternOf(guess), bestVariance));
    bestMatch = bestVariance < kMaxAvgVariance ? guess : -1;
    // No other pattern matches exactly: its widths would be the same, and the guess is the
    // first character with those.
    if (bestVariance == 0) {
      return guess;
    }
  }
  for (int d = 0; d < static_cast<int>(TCode128Reader::kCodePatterns.size()); ++d) {
    if (d == guess) {
      continue;
    }
    const bool earlier = d < bestMatch;
    const int variance = match.variance(patternOf(d), earlier ? bestVariance + 1 : bestVariance);
    if (variance < bestVariance || (earlier && variance == bestVariance)) {
      bestVariance = variance;
      bestMatch = d;
    }
  }
  return bestMatch;
}

std::unique_ptr<TReadResult> TCode128Reader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) {
  const auto startPatternInfo = findStartCode(row);
  if (!startPatternInfo) {
    return nullptr;
  }
  const int startCode = (*startPatternInfo)[2];
  std::vector<std::uint8_t> rawCodes;
  rawCodes.reserve(20);
  rawCodes.push_back(static_cast<std::uint8_t>(startCode));
  TCode128Text text(startCode, hints != nullptr && hints->contains(TDecodeHintType::ASSUME_GS1));

  int lastStart = (*startPatternInfo)[0];
  int nextStart = (*startPatternInfo)[1];
  std::array<int, 6> counters{};
  int lastCode = 0;
  int code = 0;
  int checksumTotal = startCode;
  int multiplier = 0;
  // The text and identifier before the last symbol character, which is the check character:
  // what it did as data is undone at the end.
  TCode128Text::TMark beforeLast = text.mark();
  bool done = false;
  while (!done) {
    lastCode = code;
    code = readCodeValue(row, counters, nextStart);
    if (code < 0 || code == kCodeStartA || code == kCodeStartB || code == kCodeStartC) {
      return nullptr;
    }
    rawCodes.push_back(static_cast<std::uint8_t>(code));
    if (code != kCodeStop) {
      beforeLast = text.mark();
      ++multiplier;
      // At most one symbol character per 11 pixels of a row of at most INT_MAX pixels, each
      // weighted sum term below 107 * 2^31 / 11: kept in 32 bits only modulo 103.
      checksumTotal = (checksumTotal + (multiplier % 103) * code) % 103;
    }
    lastStart = nextStart;
    for (const int c : counters) {
      nextStart += c;
    }
    done = text.apply(code, rawCodes.size());
  }

  // About 6.5 modules of white after the stop's final bar, or white up to the row's end.
  const int stopEnd = row.getNextUnset(nextStart);
  if (!row.isRange(stopEnd, std::min(row.Size(), stopEnd + (stopEnd - lastStart) / 2), false)) {
    return nullptr;
  }

  // The check character was counted into the running sum like data; take it back out.
  checksumTotal = (checksumTotal - (multiplier % 103) * (lastCode % 103)) % 103;
  if (checksumTotal < 0) {
    checksumTotal += 103;
  }
  if (checksumTotal != lastCode || text.empty()) {
    return nullptr;
  }
  // The check character was interpreted like data: drop its text (an FNC1's separator too).
  text.restore(beforeLast);

  auto read = rowResult(text.utf8(), std::move(rawCodes), TBarcodeFormat::CODE_128,
                        centreOf((*startPatternInfo)[0], (*startPatternInfo)[1]),
                        centreOf(lastStart, nextStart), rowNumber, hints);
  if (text.symbologyModifier() != '0') {
    read->putMetadata(
        TResultMetadataType::SYMBOLOGY_IDENTIFIER,
        TResultMetaData::CreateStringMetadata(std::string("]C") + text.symbologyModifier()));
  }
  return read;
}

}  // namespace tavoli::OneD
