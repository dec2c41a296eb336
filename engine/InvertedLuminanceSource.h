// A view of another luminance source with every value v read as 255 − v.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/LuminanceSource.h"

namespace tavoli {

// Shares its delegate (keeps it alive) and copies nothing until the whole matrix is asked for;
// that inverted copy is built once, safely even when several threads ask at the same time.
// Create with std::make_shared (see TLuminanceSource).
class TInvertedLuminanceSource final : public TLuminanceSource {
 public:
  // Throws EArgumentException "Delegate must be non-null." for a null delegate.
  explicit TInvertedLuminanceSource(TLuminanceSourcePtr delegate);

  // The inverted copy of the delegate's matrix, built on the first call.
  [[nodiscard]] std::span<const std::uint8_t> Matrix() const override;

  std::span<const std::uint8_t> getRow(int y, std::vector<std::uint8_t>& row) const override;

  // The delegate's operation, wrapped in a new inverted view.
  [[nodiscard]] TLuminanceSourcePtr crop(int left, int top, int width, int height) const override;
  [[nodiscard]] TLuminanceSourcePtr rotateCounterClockwise() const override;
  [[nodiscard]] TLuminanceSourcePtr rotateCounterClockwise45() const override;

  // The delegate itself: inverting twice is the original picture.
  [[nodiscard]] TLuminanceSourcePtr invert() const override;

  // The delegate's answers; InversionSupported stays false.
  [[nodiscard]] bool RotateSupported() const override;
  [[nodiscard]] bool CropSupported() const override;

 private:
  TLuminanceSourcePtr delegate;
  mutable std::once_flag FInvertedMatrixBuilt;
  mutable std::vector<std::uint8_t> invertedMatrix;
};

}  // namespace tavoli
