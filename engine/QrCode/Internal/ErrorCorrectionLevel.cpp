/*
 * Keeps the four levels as compile-time constants and hands out references to them, so forBits
 * returns the very object the named accessors do and comparing addresses works.
 */
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"

#include <array>

#include "engine/Exceptions.h"

namespace tavoli::QrCode::Internal {

// Befriended by the level class, whose constructor is private. Arguments run ordinal, then bits,
// and the two differ: L has ordinal 0 but bits 1.
struct TErrorCorrectionLevelTable {
  static constexpr TErrorCorrectionLevel kL{0, 1, "L"};
  static constexpr TErrorCorrectionLevel kM{1, 0, "M"};
  static constexpr TErrorCorrectionLevel kQ{2, 3, "Q"};
  static constexpr TErrorCorrectionLevel kH{3, 2, "H"};
};

const TErrorCorrectionLevel& TErrorCorrectionLevel::L() noexcept {
  return TErrorCorrectionLevelTable::kL;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::M() noexcept {
  return TErrorCorrectionLevelTable::kM;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::Q() noexcept {
  return TErrorCorrectionLevelTable::kQ;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::H() noexcept {
  return TErrorCorrectionLevelTable::kH;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::forBits(int bits) {
  // Indexed by the two level bits of the format information.
  static constexpr std::array<const TErrorCorrectionLevel*, 4> kForBits{
      &TErrorCorrectionLevelTable::kM, &TErrorCorrectionLevelTable::kL,
      &TErrorCorrectionLevelTable::kH, &TErrorCorrectionLevelTable::kQ};
  // Must precede the cast: -1 would become a huge index, which operator[] does not check.
  if (bits < 0 || bits > 3) {
    throw EArgumentException("Invalid argument");
  }
  return *kForBits[static_cast<std::size_t>(bits)];
}

}  // namespace tavoli::QrCode::Internal
