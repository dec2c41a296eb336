// A luminance source backed by its own array of width × height bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/LuminanceSource.h"

namespace tavoli {

// Holds the luminances in one array and implements row access, cropping, inversion and the
// 90-degree rotation on it. Concrete classes say how a new source of their kind is made over a
// new array (CreateLuminanceSource). Create with std::make_shared (see TLuminanceSource).
class TBaseLuminanceSource : public TLuminanceSource {
 public:
  // The `luminances` array itself, not a copy.
  [[nodiscard]] std::span<const std::uint8_t> Matrix() const override;

  std::span<const std::uint8_t> getRow(int y, std::vector<std::uint8_t>& row) const override;

  // A new source of the concrete class over a copy of the rectangle. Throws EArgumentException
  // "Crop rectangle does not fit within image data." unless 0 <= left, 0 <= top, 0 <= width,
  // 0 <= height, left + width <= Width() and top + height <= Height().
  [[nodiscard]] TLuminanceSourcePtr crop(int left, int top, int width, int height) const override;

  // A TInvertedLuminanceSource over this source (which it keeps alive).
  [[nodiscard]] TLuminanceSourcePtr invert() const override;

  [[nodiscard]] bool RotateSupported() const override;
  [[nodiscard]] bool CropSupported() const override;
  [[nodiscard]] bool InversionSupported() const override;

  // A Height() × Width() source of the concrete class: new row r is old column
  // Width() − 1 − r read top to bottom.
  [[nodiscard]] TLuminanceSourcePtr rotateCounterClockwise() const override;

  // A source of the concrete class holding the picture turned counter-clockwise by 45 degrees
  // on a white square canvas (see TPictureTurn), each pixel blended from its four nearest.
  [[nodiscard]] TLuminanceSourcePtr rotateCounterClockwise45() const override;

  // A new source of the concrete class that takes over `luminanceArray`.
  // REQUIRES: luminanceArray.size() == width × height.
  [[nodiscard]] virtual TLuminanceSourcePtr CreateLuminanceSource(
      std::vector<std::uint8_t> luminanceArray, int width, int height) const = 0;

 protected:
  // Marks the constructor that takes over an array instead of copying from a span.
  struct TAdoptLuminances {};

  // All luminances 0. Throws EArgumentException "Width and height must not be negative." for a
  // negative size.
  TBaseLuminanceSource(int width, int height);

  // As above, then copies the first min(luminanceArray.size(), width × height) bytes.
  TBaseLuminanceSource(std::span<const std::uint8_t> luminanceArray, int width, int height);

  // Takes over `luminanceArray`. REQUIRES: width, height >= 0 and
  // luminanceArray.size() == width × height.
  TBaseLuminanceSource(TAdoptLuminances, std::vector<std::uint8_t> luminanceArray, int width,
                       int height) noexcept;

  std::vector<std::uint8_t> luminances;
};

}  // namespace tavoli
