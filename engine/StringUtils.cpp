#include "engine/StringUtils.h"

#include <algorithm>
#include <cstddef>

#include "engine/DecodeHints.h"

namespace tavoli {
namespace {

// Each candidate encoding follows the bytes one by one until they rule it out; its counters
// then say how much the data look like it.

// UTF-8: a lead byte 110xxxxx, 1110xxxx or 11110xxx announces one, two or three continuation
// bytes 10xxxxxx.
struct TUtf8Check {
  bool possible = true;
  int bytesLeft = 0;
  std::size_t multiByteChars = 0;

  void feed(std::uint8_t value) noexcept {
    if (bytesLeft > 0) {
      if ((value & 0x80) == 0) {
        possible = false;
      } else {
        --bytesLeft;
      }
      return;
    }
    if ((value & 0x80) == 0) {
      return;
    }
    // The lead byte's ones after the first say how many continuation bytes follow: 10xxxxxx
    // leads nothing, and more than three is not UTF-8.
    const bool fourContinuations = (value & 0x38) == 0x38;
    if ((value & 0x40) == 0 || fourContinuations) {
      possible = false;
      return;
    }
    bytesLeft = (value & 0x20) == 0 ? 1 : (value & 0x10) == 0 ? 2 : 3;
    ++multiByteChars;
  }

  void finish() noexcept { possible = possible && bytesLeft == 0; }
};

// ISO-8859-1: 0x80 … 0x9F are C1 controls, never text; a few printable high bytes (symbols,
// × and ÷) are rare in real Latin text and count against it.
struct TIso88591Check {
  bool possible = true;
  std::size_t highOther = 0;

  void feed(std::uint8_t value) noexcept {
    if (value > 0x7F && value < 0xA0) {
      possible = false;
    } else if ((value > 0x9F && value < 0xC0) || value == 0xD7 || value == 0xF7) {
      ++highOther;
    }
  }
};

// Shift JIS: 0xA1 … 0xDF are half-width katakana; other bytes from 0x81 lead a double-byte
// character whose second byte is 0x40 … 0xFC without 0x7F.
struct TShiftJisCheck {
  bool possible = true;
  int bytesLeft = 0;
  std::size_t katakanaChars = 0;
  std::size_t currentKatakanaRun = 0;
  std::size_t currentDoubleByteRun = 0;
  std::size_t maxKatakanaRun = 0;
  std::size_t maxDoubleByteRun = 0;

  void feed(std::uint8_t value) noexcept {
    if (bytesLeft > 0) {
      if (value < 0x40 || value == 0x7F || value > 0xFC) {
        possible = false;
      } else {
        --bytesLeft;
      }
    } else if (value == 0x80 || value == 0xA0 || value > 0xEF) {
      possible = false;
    } else if (value > 0xA0 && value < 0xE0) {
      ++katakanaChars;
      currentDoubleByteRun = 0;
      ++currentKatakanaRun;
      maxKatakanaRun = std::max(maxKatakanaRun, currentKatakanaRun);
    } else if (value > 0x7F) {
      ++bytesLeft;
      currentKatakanaRun = 0;
      ++currentDoubleByteRun;
      maxDoubleByteRun = std::max(maxDoubleByteRun, currentDoubleByteRun);
    } else {
      currentKatakanaRun = 0;
      currentDoubleByteRun = 0;
    }
  }

  void finish() noexcept { possible = possible && bytesLeft == 0; }
};

}  // namespace

std::string TStringUtils::guessEncoding(std::span<const std::uint8_t> bytes,
                                        const TDecodeHints* hints) {
  if (hints != nullptr) {
    const auto* characterSet = hints->valueIf<std::string>(TDecodeHintType::CHARACTER_SET);
    if (characterSet != nullptr && !characterSet->empty()) {
      return *characterSet;
    }
  }

  TUtf8Check utf8;
  TIso88591Check iso;
  TShiftJisCheck shiftJis;
  for (std::size_t i = 0; i < bytes.size() && (iso.possible || shiftJis.possible || utf8.possible);
       ++i) {
    const std::uint8_t value = bytes[i];
    if (utf8.possible) {
      utf8.feed(value);
    }
    if (iso.possible) {
      iso.feed(value);
    }
    if (shiftJis.possible) {
      shiftJis.feed(value);
    }
  }
  utf8.finish();
  shiftJis.finish();

  const bool utf8Bom = bytes.size() > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
  if (utf8.possible && (utf8Bom || utf8.multiByteChars > 0)) {
    return "UTF-8";
  }
  if (shiftJis.possible &&
      (kAssumeShiftJis || shiftJis.maxKatakanaRun >= 3 || shiftJis.maxDoubleByteRun >= 3)) {
    return std::string(kShiftJis);
  }
  // Two half-width katakana in a row and nothing else is more often a short Japanese word than
  // Latin text; so is data with many of the rare Latin symbols.
  if (iso.possible && shiftJis.possible) {
    return (shiftJis.maxKatakanaRun == 2 && shiftJis.katakanaChars == 2) ||
                   10 * iso.highOther >= bytes.size()
               ? std::string(kShiftJis)
               : std::string("ISO-8859-1");
  }
  if (iso.possible) {
    return "ISO-8859-1";
  }
  if (shiftJis.possible) {
    return std::string(kShiftJis);
  }
  if (utf8.possible) {
    return "UTF-8";
  }
  return std::string(kPlatformDefaultEncoding);
}

}  // namespace tavoli
