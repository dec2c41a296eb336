// What the QR decoder attaches to a result read from a mirror-image symbol.
#pragma once

#include <vector>

#include "engine/DecoderResult.h"
#include "engine/ResultPoint.h"

namespace tavoli::QrCode::Internal {

// Carried in TDecoderResult::Other when the symbol decoded only after transposing its grid.
class TQRCodeDecoderMetaData final : public TDecoderResultOther {
 public:
  explicit TQRCodeDecoderMetaData(bool mirrored) noexcept : Fmirrored(mirrored) {}

  [[nodiscard]] bool IsMirrored() const noexcept { return Fmirrored; }

  // For a mirrored symbol, swaps the first and third point (bottom-left and top-right) so that
  // the points describe the symbol as printed; does nothing otherwise or with fewer than three.
  void applyMirroredCorrection(std::vector<IResultPointPtr>& points) const noexcept;

 private:
  bool Fmirrored;
};

}  // namespace tavoli::QrCode::Internal
