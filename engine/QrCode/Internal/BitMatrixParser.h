// Reads format information, version and codewords off a sampled QR module grid.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/QrCode/Internal/FormatInformation.h"
#include "engine/QrCode/Internal/Version.h"

namespace tavoli::QrCode::Internal {

// One parser per decode. It works on the caller's grid, which it changes in place (unmasking,
// re-masking, transposing) and which must outlive it. It owns the format information it has
// read, so the data mask stays known after a failed attempt. Not thread-safe.
class TBitMatrixParser final {
 public:
  // A parser for a square grid of side d >= 21 with d mod 4 = 1, or nullopt.
  [[nodiscard]] static std::optional<TBitMatrixParser> createBitMatrixParser(
      Common::TBitMatrix& bitMatrix);

  explicit TBitMatrixParser(Common::TBitMatrix& bitMatrix) noexcept : FBitMatrix(&bitMatrix) {}

  // The format information from the two copies, read once and then cached; nullptr when
  // neither decodes. Valid until the next setMirror or the parser's end.
  [[nodiscard]] const TFormatInformation* readFormatInformation();

  // The version: from the dimension for versions 1–6, otherwise from either copy of the
  // version information when it agrees with the dimension (cached). nullptr when none does.
  [[nodiscard]] const TVersion* readVersion();

  // Unmasks the grid (which stays unmasked) and returns exactly TotalCodewords codeword bytes
  // in reading order; nullopt when the format or version is unknown or the count is off.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> readCodewords();

  // Applies the parsed format's data mask once more, undoing readCodewords' unmasking; does
  // nothing when no format has been parsed.
  void remask() noexcept;

  // Forgets the cached version and format and reads them at transposed positions from now on.
  void setMirror(bool mirror) noexcept;

  // Transposes the grid in place.
  void mirror() noexcept;

 private:
  [[nodiscard]] int shiftInBit(int i, int j, int versionBits) const noexcept;

  Common::TBitMatrix* FBitMatrix;
  bool mirrored = false;
  const TVersion* parsedVersion = nullptr;
  std::optional<TFormatInformation> parsedFormatInfo;
};

}  // namespace tavoli::QrCode::Internal
