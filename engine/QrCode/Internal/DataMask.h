// The eight QR data masks of ISO/IEC 18004 §7.8.2.
#pragma once

#include "engine/Common/BitMatrix.h"

namespace tavoli::QrCode::Internal {

// One of eight shared, immutable masks. The eight mask classes collapse into one class that
// carries its reference: nothing outside needs them as distinct types, and unmasking a grid
// then chooses its loop once instead of making a virtual call per module.
class TDataMask final {
 public:
  TDataMask(const TDataMask&) = delete;
  TDataMask& operator=(const TDataMask&) = delete;

  // Throws EArgumentException "Invalid arguments" outside 0–7.
  [[nodiscard]] static const TDataMask& forReference(int reference);

  // True where the module at row i, column j is inverted. REQUIRES: i, j >= 0.
  [[nodiscard]] bool maskAt(int i, int j) const noexcept;

  // Flips every module (x = j, y = i) with i, j < dimension where maskAt(i, j) holds; applying
  // it twice restores the matrix. REQUIRES: dimension <= bits.width(), bits.height().
  void unmaskBitMatrix(Common::TBitMatrix& bits, int dimension) const noexcept;

  [[nodiscard]] int reference() const noexcept { return Freference; }

 private:
  constexpr explicit TDataMask(int reference) noexcept : Freference(reference) {}

  friend struct TDataMaskTable;

  int Freference;
};

}  // namespace tavoli::QrCode::Internal
