// The geometry of a picture turned counter-clockwise by 45 degrees.
#pragma once

#include <cstdint>

namespace tavoli {

// A width × height picture turned counter-clockwise by 45 degrees about its centre, on a square
// canvas just large enough to hold all of it. The linear readers scan rows; on the turned
// picture those rows cross a symbol printed at 45 (and, turned a further 90, at −45) degrees.
class TDiagonalTurn final {
 public:
  // REQUIRES: width, height >= 0.
  TDiagonalTurn(int width, int height) noexcept;

  // The canvas side: ⌈(width + height) / √2⌉ (0 for an empty picture).
  [[nodiscard]] int side() const noexcept { return FSide; }

  // The canvas's pixel count, in 64 bits.
  [[nodiscard]] std::int64_t pixels() const noexcept {
    return std::int64_t{FSide} * std::int64_t{FSide};
  }

  // The position in the original picture of the point (x, y) of the canvas, both in pixel
  // coordinates (pixel (i, j) centred on (i, j)).
  struct TPoint {
    float x;
    float y;
  };

  [[nodiscard]] TPoint toOriginal(float x, float y) const noexcept;

  // The canvas: each pixel the bilinear blend of the four original pixels around its position,
  // or `outside` where that lies outside the picture. `luminances` holds width × height bytes.
  // REQUIRES: luminances holds width × height bytes; `turned` holds side() × side() bytes.
  void turn(const std::uint8_t* luminances, std::uint8_t* turned, std::uint8_t outside) const;

 private:
  int FWidth;
  int FHeight;
  int FSide;
};

}  // namespace tavoli
