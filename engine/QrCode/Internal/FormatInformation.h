// The 15-bit QR format information: error-correction level and data mask.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"

namespace tavoli::QrCode::Internal {

// The mask XOR-ed onto the format information as printed.
inline constexpr int kFormatInfoMask = 0x5412;

// The BCH (15, 5) code word of ISO/IEC 18004 §7.9.1: the 5 data bits followed by the remainder
// of data · x^10 divided by the generator x^10 + x^8 + x^5 + x^4 + x^2 + x + 1 (0x537).
[[nodiscard]] constexpr int formatCodeWord(int data) noexcept {
  int remainder = data << 10;
  for (int bit = 14; bit >= 10; --bit) {
    if ((remainder >> bit) & 1) {
      remainder ^= 0x537 << (bit - 10);
    }
  }
  return (data << 10) | remainder;
}

// A small value: the level (shared) and the mask reference 0–7.
class TFormatInformation final {
 public:
  // `formatInfo` holds the 5 unmasked data bits: level bits 4–3, mask bits 2–0.
  explicit TFormatInformation(int formatInfo);

  // The format read from the symbol's two copies, tolerating up to 3 wrong bits, or nullopt.
  // Words are tried as read and then XOR-ed with 0x5412, for symbols written without the mask.
  [[nodiscard]] static std::optional<TFormatInformation> decodeFormatInformation(
      int maskedFormatInfo1, int maskedFormatInfo2);

  // The number of bit positions in which a and b differ.
  [[nodiscard]] static int numBitsDiffering(int a, int b) noexcept;

  [[nodiscard]] const TErrorCorrectionLevel& ErrorCorrectionLevel() const noexcept {
    return *FErrorCorrectionLevel;
  }

  [[nodiscard]] std::uint8_t DataMask() const noexcept { return FDataMask; }

  [[nodiscard]] bool Equals(const TFormatInformation& other) const noexcept {
    return FErrorCorrectionLevel == other.FErrorCorrectionLevel && FDataMask == other.FDataMask;
  }

  [[nodiscard]] bool operator==(const TFormatInformation& other) const noexcept {
    return Equals(other);
  }

  [[nodiscard]] int GetHashCode() const noexcept {
    return (FErrorCorrectionLevel->ordinal() << 3) | FDataMask;
  }

 private:
  const TErrorCorrectionLevel* FErrorCorrectionLevel;
  std::uint8_t FDataMask;
};

}  // namespace tavoli::QrCode::Internal
