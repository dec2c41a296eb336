// The geometry of a picture turned counter-clockwise by an angle.
#pragma once

#include <cstdint>

namespace tavoli {

// A width × height picture turned counter-clockwise (as seen on the screen, y pointing down)
// by `degrees` about its centre, on a canvas just large enough to hold all of it. The linear
// readers scan rows; on a turned picture those rows cross a symbol printed at that slope.
class TPictureTurn final {
 public:
  // REQUIRES: width, height >= 0.
  TPictureTurn(int width, int height, double degrees) noexcept;

  // The canvas: ⌈w·|cos| + h·|sin|⌉ × ⌈w·|sin| + h·|cos|⌉ (0 × 0 for an empty picture).
  [[nodiscard]] int width() const noexcept { return FTurnedWidth; }

  [[nodiscard]] int height() const noexcept { return FTurnedHeight; }

  // The canvas's pixel count, in 64 bits.
  [[nodiscard]] std::int64_t pixels() const noexcept {
    return std::int64_t{FTurnedWidth} * std::int64_t{FTurnedHeight};
  }

  // The position in the original picture of the point (x, y) of the canvas, both in pixel
  // coordinates (pixel (i, j) centred on (i, j)).
  struct TPoint {
    float x;
    float y;
  };

  [[nodiscard]] TPoint toOriginal(float x, float y) const noexcept;

  // The position on the canvas of the point (x, y) of the original picture; the inverse of
  // toOriginal.
  [[nodiscard]] TPoint toTurned(float x, float y) const noexcept;

  // Fills the canvas: each pixel the bilinear blend of the four original pixels around its
  // position, or `outside` where that lies outside the picture.
  // REQUIRES: luminances holds width × height bytes of the original, row after row; `turned`
  // holds pixels() bytes.
  void turn(const std::uint8_t* luminances, std::uint8_t* turned, std::uint8_t outside) const;
  // The same for `count` pixels of canvas row y from x = left on, into out[0, count).
  // REQUIRES: 0 <= y < height(); `out` holds count bytes.
  void turnRow(const std::uint8_t* luminances, int y, int left, int count, std::uint8_t* out,
               std::uint8_t outside) const;

 private:
  int FWidth;
  int FHeight;
  double FCos;
  double FSin;
  int FTurnedWidth;
  int FTurnedHeight;
};

}  // namespace tavoli
