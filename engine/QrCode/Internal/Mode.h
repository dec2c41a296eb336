// The QR segment modes and their character-count field widths (ISO/IEC 18004 §7.4).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/QrCode/Internal/Version.h"

namespace tavoli::QrCode::Internal {

// One of ten shared, immutable instances; compare them by address.
class TMode final {
 public:
  TMode(const TMode&) = delete;
  TMode& operator=(const TMode&) = delete;

  [[nodiscard]] static const TMode& TERMINATOR() noexcept;
  [[nodiscard]] static const TMode& NUMERIC() noexcept;
  [[nodiscard]] static const TMode& ALPHANUMERIC() noexcept;
  [[nodiscard]] static const TMode& STRUCTURED_APPEND() noexcept;
  [[nodiscard]] static const TMode& BYTE() noexcept;
  [[nodiscard]] static const TMode& ECI() noexcept;
  [[nodiscard]] static const TMode& KANJI() noexcept;
  [[nodiscard]] static const TMode& FNC1_FIRST_POSITION() noexcept;
  [[nodiscard]] static const TMode& FNC1_SECOND_POSITION() noexcept;
  [[nodiscard]] static const TMode& HANZI() noexcept;

  // The mode of a 4-bit indicator (0, 1, 2, 3, 4, 5, 7, 8, 9 or 13). Throws EArgumentException
  // "Invalid arguments" for any other value.
  [[nodiscard]] static const TMode& forBits(int bits);

  // Width of the character count for `version`: versions 1–9, 10–26 and 27–40 differ. Throws
  // EArgumentException "Character count doesn't apply to this mode" for a mode without one.
  [[nodiscard]] int getCharacterCountBits(const TVersion& version) const;

  [[nodiscard]] int Bits() const noexcept { return Fbits; }

  [[nodiscard]] std::string_view Name() const noexcept { return Fname; }

  [[nodiscard]] std::string ToString() const { return std::string(Fname); }

 private:
  constexpr TMode(std::array<int, 3> countBits, bool hasCounts, int bits,
                  std::string_view name) noexcept
      : characterCountBitsForVersions(countBits), FhasCounts(hasCounts), Fbits(bits), Fname(name) {}

  friend struct TModeTable;

  std::array<int, 3> characterCountBitsForVersions;
  bool FhasCounts;
  int Fbits;
  std::string_view Fname;
};

}  // namespace tavoli::QrCode::Internal
