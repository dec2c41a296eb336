/*
 * Turns the twelve-bit character values of a symbol into GS1 text. The values become one bit
 * sequence, whose leading bits, after a link flag, choose a layout: a GTIN with fixed fields, a
 * GTIN followed by general-purpose data, or that data alone. A single reader is passed through the
 * helpers, so each field must be taken in order and its length checked beforehand. Layouts made
 * only of fixed fields return directly; the others end in the general-purpose field and a trim of
 * separators.
 */
#include "engine/OneD/DataBar/ExpandedElementString.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tavoli::OneD::DataBar {

namespace {

constexpr char kGroupSeparator = '\x1d';

// Holds the values as bits, highest bit first, so fields can cross character borders. Nothing here
// checks bounds: callers compare left() with the field length before they peek, take or skip,
// because left() is unsigned and would wrap once the position passed the end.
class TBitReader {
 public:
  explicit TBitReader(std::span<const int> values) {
    FBits.reserve(values.size() * 12);
    for (const int value : values) {
      for (int bit = 11; bit >= 0; --bit) {
        FBits.push_back(((value >> bit) & 1) != 0);
      }
    }
  }

  [[nodiscard]] std::size_t left() const noexcept { return FBits.size() - FPosition; }

  // The next `count` bits as a number, without taking them. REQUIRES: count <= left().
  [[nodiscard]] int peek(std::size_t count) const noexcept {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      value = value * 2 + (FBits[FPosition + i] ? 1 : 0);
    }
    return value;
  }

  int take(std::size_t count) noexcept {
    const int value = peek(count);
    FPosition += count;
    return value;
  }

  void skip(std::size_t count) noexcept { FPosition += count; }

 private:
  std::vector<bool> FBits;
  std::size_t FPosition = 0;
};

// Fills the new places from the last one backwards, which gives leading zeros: value 7 in 3 digits
// becomes "007". Digits that don't fit are dropped, so callers keep the value within range.
void appendDigits(std::string& text, int value, int digits) {
  const std::size_t end = text.size() + static_cast<std::size_t>(digits);
  text.resize(end);
  for (std::size_t i = end; i-- > end - static_cast<std::size_t>(digits); value /= 10) {
    text[i] = static_cast<char>('0' + value % 10);
  }
}

// "01", the GTIN's first digit and twelve more from four groups of ten bits, and its check
// digit. False when a group is no three digits.
bool appendGtin(std::string& text, int firstDigit, TBitReader& bits) {
  text += "01";
  // The check digit covers the GTIN alone, so its sum starts here, after the identifier.
  const std::size_t start = text.size();
  text += static_cast<char>('0' + firstDigit);
  for (int group = 0; group < 4; ++group) {
    // Ten bits reach 1023, so 1000 to 1023 are no digit group. The text is then left partly
    // written, and the caller discards it.
    const int digits = bits.take(10);
    if (digits > 999) {
      return false;
    }
    appendDigits(text, digits, 3);
  }
  int sum = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    sum += (text[start + i] - '0') * (i % 2 == 0 ? 3 : 1);
  }
  // For 9001234567890 the sum is 112, which gives 10 - 2 = 8. The outer modulo turns 10 into 0
  // when the sum ends in 0.
  text += static_cast<char>('0' + (10 - sum % 10) % 10);
  return true;
}

// Numeric packs two symbols into seven bits. The other two modes share the codes for digits, FNC1
// and mode changes, and differ in the longer codes for letters and punctuation.
enum class TMode { Numeric, Alphanumeric, Iso646 };

// The characters ISO/IEC 646 mode gives the eight-bit values from 232 on.
constexpr std::array<char, 21> kIsoPunctuation{'!', '"', '%', '&', '\'', '(', ')',
                                               '*', '+', ',', '-', '.',  '/', ':',
                                               ';', '<', '=', '>', '?',  '_', ' '};
constexpr std::array<char, 5> kAlphanumericPunctuation{'*', ',', '-', '.', '/'};

// Appends the general-purpose field to `text`. False when a value spells nothing.
bool appendGeneralField(std::string& text, TBitReader& bits) {
  TMode mode = TMode::Numeric;
  const auto fnc1 = [&text, &mode] {
    text += kGroupSeparator;
    mode = TMode::Numeric;
  };
  // Every pass consumes bits or returns, so the loop ends. Padding needs no special case: mode
  // changes add no text, and a remainder too short for a code ends the field successfully.
  while (true) {
    if (mode == TMode::Numeric) {
      // Tested before the seven-bit pair, as pairs start at 8 and so never begin with four zero
      // bits.
      if (bits.left() >= 4 && bits.peek(4) == 0) {
        bits.skip(4);
        mode = TMode::Alphanumeric;
        continue;
      }
      if (bits.left() < 7) {
        // A last digit alone takes four bits.
        if (bits.left() >= 4) {
          const int value = bits.take(4);
          // The digit is stored plus one: 6 gives '5'.
          if (value >= 1 && value <= 10) {
            text += static_cast<char>('0' + value - 1);
          }
        }
        return true;
      }
      const int value = bits.take(7) - 8;
      if (value < 0) {
        return false;
      }
      // A pair is 11 * first + second + 8, where 10 means FNC1. Bits worth 84 leave 76, which is 6
      // and 10: the digit 6, then a separator. The mode stays numeric.
      for (const int digit : {value / 11, value % 11}) {
        if (digit == 10) {
          text += kGroupSeparator;
        } else {
          text += static_cast<char>('0' + digit);
        }
      }
      continue;
    }
    if (bits.left() < 5) {
      return true;
    }
    // Must come before the five-bit codes: three zero bits are a complete code, and the bits after
    // them already belong to numeric mode.
    if (bits.peek(3) == 0) {
      bits.skip(3);
      mode = TMode::Numeric;
      continue;
    }
    const int five = bits.peek(5);
    if (five == 4) {
      bits.skip(5);
      mode = mode == TMode::Alphanumeric ? TMode::Iso646 : TMode::Alphanumeric;
      continue;
    }
    if (five >= 5 && five <= 14) {
      bits.skip(5);
      text += static_cast<char>('0' + five - 5);
      continue;
    }
    if (five == 15) {
      bits.skip(5);
      fnc1();
      continue;
    }
    if (mode == TMode::Alphanumeric) {
      if (bits.left() < 6) {
        return true;
      }
      // The five bits seen are 16 to 31 here, so six bits give 32 to 63, and only 63 has no
      // character.
      const int six = bits.take(6);
      if (six >= 32 && six <= 57) {
        text += static_cast<char>('A' + six - 32);
      } else if (six >= 58 && six <= 62) {
        text += kAlphanumericPunctuation[static_cast<std::size_t>(six - 58)];
      } else {
        return false;
      }
      continue;
    }
    // Five-bit prefixes 16 to 28 start the seven-bit letters (64 to 115); 29 to 31 start the
    // eight-bit punctuation from 232 on.
    if (five < 29) {
      if (bits.left() < 7) {
        return true;
      }
      const int seven = bits.take(7);
      if (seven >= 64 && seven <= 89) {
        text += static_cast<char>('A' + seven - 64);
      } else if (seven >= 90 && seven <= 115) {
        text += static_cast<char>('a' + seven - 90);
      } else {
        return false;
      }
      continue;
    }
    if (bits.left() < 8) {
      return true;
    }
    const int eight = bits.take(8);
    if (eight < 232 || eight > 252) {
      return false;
    }
    text += kIsoPunctuation[static_cast<std::size_t>(eight - 232)];
  }
}

}  // namespace

std::optional<std::string> expandedElementString(std::span<const int> values) {
  TBitReader bits(values);
  // One character is enough for the prefix tests and the header reads below; longer fields check
  // left() themselves.
  if (bits.left() < 12) {
    return std::nullopt;
  }
  bits.skip(1);  // the link flag: a composite part is not read here
  std::string text;
  if (bits.peek(1) == 1) {
    // (01) with any first digit, then the general-purpose field.
    bits.skip(3);
    const int first = bits.take(4);
    if (first > 9 || bits.left() < 40 || !appendGtin(text, first, bits)) {
      return std::nullopt;
    }
  } else if (bits.peek(2) == 0) {
    bits.skip(4);
  } else if (bits.peek(4) == 4 || bits.peek(4) == 5) {
    // (01) starting with 9 and a net weight in fifteen bits: kg (3103) or lb (3202, 3203).
    const bool pounds = bits.take(4) == 5;
    // 40 bits of GTIN groups and 15 of weight. The length test stands first because appendGtin
    // takes its bits unchecked.
    if (bits.left() < 55 || !appendGtin(text, 9, bits)) {
      return std::nullopt;
    }
    const int weight = bits.take(15);
    if (!pounds) {
      text += "3103";
      appendDigits(text, weight, 6);
    } else if (weight < 10000) {
      text += "3202";
      appendDigits(text, weight, 6);
    } else {
      // Values from 10000 on carry the offset as a marker for three decimals: 12345 becomes 3203
      // with 002345.
      text += "3203";
      appendDigits(text, weight - 10000, 6);
    }
    // This layout fills exactly five characters (60 bits), so a whole further character means the
    // symbol is not of this kind.
    return bits.left() < 12 ? std::optional(text) : std::nullopt;
  } else if (bits.peek(5) == 12 || bits.peek(5) == 13) {
    // (01) starting with 9 and an amount (392x) or an amount with its currency (393x), whose
    // digits the general-purpose field carries.
    const bool currency = bits.take(5) == 13;
    bits.skip(2);
    if (bits.left() < (currency ? 52U : 42U) || !appendGtin(text, 9, bits)) {
      return std::nullopt;
    }
    text += currency ? "393" : "392";
    // The two bits, 0 to 3, are the identifier's last digit.
    appendDigits(text, bits.take(2), 1);
    if (currency) {
      const int code = bits.take(10);
      if (code > 999) {
        return std::nullopt;
      }
      appendDigits(text, code, 3);
    }
  } else if (bits.peek(4) == 7) {
    // (01) starting with 9, a weight (310x or 320x) and a date (11, 13, 15 or 17).
    const int method = bits.take(7) & 7;
    if (bits.left() < 76 || !appendGtin(text, 9, bits)) {
      return std::nullopt;
    }
    const int weight = bits.take(20);
    if (weight >= 1'000'000) {
      return std::nullopt;
    }
    text += (method & 1) != 0 ? "320" : "310";
    // The leading decimal digit completes the identifier and the rest is the weight: 312345
    // becomes 3103 with 012345.
    appendDigits(text, weight / 100000, 1);
    appendDigits(text, weight % 100000, 6);
    const int date = bits.take(16);
    // A date is year * 384 + (month - 1) * 32 + day, so 9295 reads as 240315. 38400 is 100 * 384,
    // just past year 99, and means that no date follows.
    if (date != 38400) {
      if (date > 38400 || (date / 32) % 12 > 11 || date % 32 > 31) {
        return std::nullopt;
      }
      static constexpr std::array<const char*, 4> kDateIdentifiers{"11", "13", "15", "17"};
      text += kDateIdentifiers[static_cast<std::size_t>(method >> 1)];
      appendDigits(text, date / 384, 2);
      appendDigits(text, (date / 32) % 12 + 1, 2);
      appendDigits(text, date % 32, 2);
    }
    return bits.left() < 12 ? std::optional(text) : std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!appendGeneralField(text, bits)) {
    return std::nullopt;
  }
  // An FNC1 that fills the second half of a last digit pair leaves a separator with no field after
  // it.
  while (!text.empty() && text.back() == kGroupSeparator) {
    text.pop_back();
  }
  if (text.empty() || text.front() == kGroupSeparator) {
    return std::nullopt;
  }
  return text;
}

}  // namespace tavoli::OneD::DataBar
