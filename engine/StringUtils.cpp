#include "engine/StringUtils.h"

#include <algorithm>
#include <cstddef>

#include "engine/DecodeHints.h"

namespace tavoli {

std::string TStringUtils::guessEncoding(std::span<const std::uint8_t> bytes,
                                        const TDecodeHints* hints) {
  if (hints != nullptr) {
    const auto* characterSet = hints->valueIf<std::string>(TDecodeHintType::CHARACTER_SET);
    if (characterSet != nullptr && !characterSet->empty()) {
      return *characterSet;
    }
  }

  // Each candidate is followed byte by byte until the data rule it out; the counters then say
  // which of the remaining ones the data look most like.
  bool canBeIso88591 = true;
  bool canBeShiftJis = true;
  bool canBeUtf8 = true;
  int utf8BytesLeft = 0;
  std::size_t utf8MultiByteChars = 0;
  int shiftJisBytesLeft = 0;
  std::size_t shiftJisKatakanaChars = 0;
  std::size_t shiftJisCurrentKatakanaRun = 0;
  std::size_t shiftJisCurrentDoubleByteRun = 0;
  std::size_t shiftJisMaxKatakanaRun = 0;
  std::size_t shiftJisMaxDoubleByteRun = 0;
  std::size_t isoHighOther = 0;

  const bool utf8Bom = bytes.size() > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;

  for (std::size_t i = 0; i < bytes.size() && (canBeIso88591 || canBeShiftJis || canBeUtf8); ++i) {
    const std::uint8_t value = bytes[i];

    // UTF-8: a lead byte 110xxxxx, 1110xxxx or 11110xxx announces one, two or three
    // continuation bytes 10xxxxxx.
    if (canBeUtf8) {
      if (utf8BytesLeft > 0) {
        if ((value & 0x80) == 0) {
          canBeUtf8 = false;
        } else {
          --utf8BytesLeft;
        }
      } else if ((value & 0x80) != 0) {
        if ((value & 0x40) == 0) {
          canBeUtf8 = false;
        } else {
          ++utf8BytesLeft;
          if ((value & 0x20) == 0) {
            ++utf8MultiByteChars;
          } else {
            ++utf8BytesLeft;
            if ((value & 0x10) == 0) {
              ++utf8MultiByteChars;
            } else {
              ++utf8BytesLeft;
              if ((value & 0x08) == 0) {
                ++utf8MultiByteChars;
              } else {
                canBeUtf8 = false;
              }
            }
          }
        }
      }
    }

    // ISO-8859-1: 0x80 … 0x9F are C1 controls, never text; a few printable high bytes
    // (symbols, × and ÷) are rare in real Latin text and count against it.
    if (canBeIso88591) {
      if (value > 0x7F && value < 0xA0) {
        canBeIso88591 = false;
      } else if ((value > 0x9F && value < 0xC0) || value == 0xD7 || value == 0xF7) {
        ++isoHighOther;
      }
    }

    // Shift JIS: 0xA1 … 0xDF are half-width katakana; other bytes from 0x81 lead a double-byte
    // character whose second byte is 0x40 … 0xFC without 0x7F.
    if (canBeShiftJis) {
      if (shiftJisBytesLeft > 0) {
        if (value < 0x40 || value == 0x7F || value > 0xFC) {
          canBeShiftJis = false;
        } else {
          --shiftJisBytesLeft;
        }
      } else if (value == 0x80 || value == 0xA0 || value > 0xEF) {
        canBeShiftJis = false;
      } else if (value > 0xA0 && value < 0xE0) {
        ++shiftJisKatakanaChars;
        shiftJisCurrentDoubleByteRun = 0;
        ++shiftJisCurrentKatakanaRun;
        shiftJisMaxKatakanaRun = std::max(shiftJisMaxKatakanaRun, shiftJisCurrentKatakanaRun);
      } else if (value > 0x7F) {
        ++shiftJisBytesLeft;
        shiftJisCurrentKatakanaRun = 0;
        ++shiftJisCurrentDoubleByteRun;
        shiftJisMaxDoubleByteRun = std::max(shiftJisMaxDoubleByteRun, shiftJisCurrentDoubleByteRun);
      } else {
        shiftJisCurrentKatakanaRun = 0;
        shiftJisCurrentDoubleByteRun = 0;
      }
    }
  }

  if (canBeUtf8 && utf8BytesLeft > 0) {
    canBeUtf8 = false;
  }
  if (canBeShiftJis && shiftJisBytesLeft > 0) {
    canBeShiftJis = false;
  }

  if (canBeUtf8 && (utf8Bom || utf8MultiByteChars > 0)) {
    return "UTF-8";
  }
  if (canBeShiftJis &&
      (kAssumeShiftJis || shiftJisMaxKatakanaRun >= 3 || shiftJisMaxDoubleByteRun >= 3)) {
    return std::string(kShiftJis);
  }
  // Two half-width katakana in a row and nothing else is more often a short Japanese word than
  // Latin text; so is data with many of the rare Latin symbols.
  if (canBeIso88591 && canBeShiftJis) {
    return (shiftJisMaxKatakanaRun == 2 && shiftJisKatakanaChars == 2) ||
                   10 * isoHighOther >= bytes.size()
               ? std::string(kShiftJis)
               : std::string("ISO-8859-1");
  }
  if (canBeIso88591) {
    return "ISO-8859-1";
  }
  if (canBeShiftJis) {
    return std::string(kShiftJis);
  }
  if (canBeUtf8) {
    return "UTF-8";
  }
  return std::string(kPlatformDefaultEncoding);
}

}  // namespace tavoli
