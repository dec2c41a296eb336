/*
 * Keeps one constant object per QR segment mode and gives out references to it, so two modes are
 * the same exactly when their addresses are. forBits turns a 4-bit indicator into its object, and
 * getCharacterCountBits then picks that object's width for the version's size range. The objects
 * are compile-time constants, so no setup call is needed first.
 */
#include "engine/QrCode/Internal/Mode.h"

#include "engine/Exceptions.h"

namespace tavoli::QrCode::Internal {

// A friend of TMode, so it can call the private constructor. TERMINATOR and STRUCTURED_APPEND are
// marked true with zero widths, so getCharacterCountBits returns 0 for them, while it throws for
// ECI and both FNC1 modes.
struct TModeTable {
  static constexpr TMode kTerminator{{0, 0, 0}, true, 0, "TERMINATOR"};
  static constexpr TMode kNumeric{{10, 12, 14}, true, 1, "NUMERIC"};
  static constexpr TMode kAlphanumeric{{9, 11, 13}, true, 2, "ALPHANUMERIC"};
  static constexpr TMode kStructuredAppend{{0, 0, 0}, true, 3, "STRUCTURED_APPEND"};
  static constexpr TMode kByte{{8, 16, 16}, true, 4, "BYTE"};
  static constexpr TMode kEci{{0, 0, 0}, false, 7, "ECI"};
  static constexpr TMode kKanji{{8, 10, 12}, true, 8, "KANJI"};
  static constexpr TMode kFnc1First{{0, 0, 0}, false, 5, "FNC1_FIRST_POSITION"};
  static constexpr TMode kFnc1Second{{0, 0, 0}, false, 9, "FNC1_SECOND_POSITION"};
  static constexpr TMode kHanzi{{8, 10, 12}, true, 13, "HANZI"};
};

const TMode& TMode::TERMINATOR() noexcept {
  return TModeTable::kTerminator;
}

const TMode& TMode::NUMERIC() noexcept {
  return TModeTable::kNumeric;
}

const TMode& TMode::ALPHANUMERIC() noexcept {
  return TModeTable::kAlphanumeric;
}

const TMode& TMode::STRUCTURED_APPEND() noexcept {
  return TModeTable::kStructuredAppend;
}

const TMode& TMode::BYTE() noexcept {
  return TModeTable::kByte;
}

const TMode& TMode::ECI() noexcept {
  return TModeTable::kEci;
}

const TMode& TMode::KANJI() noexcept {
  return TModeTable::kKanji;
}

const TMode& TMode::FNC1_FIRST_POSITION() noexcept {
  return TModeTable::kFnc1First;
}

const TMode& TMode::FNC1_SECOND_POSITION() noexcept {
  return TModeTable::kFnc1Second;
}

const TMode& TMode::HANZI() noexcept {
  return TModeTable::kHanzi;
}

const TMode& TMode::forBits(int bits) {
  switch (bits) {
    case 0x0:
      return TModeTable::kTerminator;
    case 0x1:
      return TModeTable::kNumeric;
    case 0x2:
      return TModeTable::kAlphanumeric;
    case 0x3:
      return TModeTable::kStructuredAppend;
    case 0x4:
      return TModeTable::kByte;
    case 0x5:
      return TModeTable::kFnc1First;
    case 0x7:
      return TModeTable::kEci;
    case 0x8:
      return TModeTable::kKanji;
    case 0x9:
      return TModeTable::kFnc1Second;
    case 0xD:
      // GB/T 18284-2000, the Chinese national variant of QR Code.
      return TModeTable::kHanzi;
    // 6, 10 to 12, 14, 15 and anything outside four bits end here.
    default:
      throw EArgumentException("Invalid arguments");
  }
}

int TMode::getCharacterCountBits(const TVersion& version) const {
  if (!FhasCounts) {
    throw EArgumentException("Character count doesn't apply to this mode");
  }
  const int number = version.versionNumber();
  // Index 1 covers versions 10 to 26. BYTE takes 8 bits at version 9 but 16 at version 10; NUMERIC
  // takes 14 at version 27.
  int offset = 1;
  if (number <= 9) {
    offset = 0;
  } else if (number > 26) {
    offset = 2;
  }
  return characterCountBitsForVersions[static_cast<std::size_t>(offset)];
}

}  // namespace tavoli::QrCode::Internal
