/*
 * Resamples a grey picture onto a square canvas at 45 degrees. It works backwards, from canvas to
 * picture, so each canvas pixel gets exactly one value and no holes appear. turn asks toOriginal
 * only for the start of a canvas row and reaches the row's other pixels by adding a fixed step.
 */
#include "engine/DiagonalTurn.h"

#include <cmath>
#include <cstddef>

namespace tavoli {
namespace {

constexpr double kHalfRoot2 = 0.70710678118654752440;

}  // namespace

// The double factor keeps width + height from overflowing int; 100 × 50 gives 106.07, hence side
// 107.
TDiagonalTurn::TDiagonalTurn(int width, int height) noexcept
    : FWidth(width),
      FHeight(height),
      FSide(width > 0 && height > 0
                ? static_cast<int>(std::ceil((double{1.0} * width + height) * kHalfRoot2))
                : 0) {}

TDiagonalTurn::TPoint TDiagonalTurn::toOriginal(float x, float y) const noexcept {
  // Offsets from the centres, in continuous coordinates (pixel i covers [i, i + 1)).
  const double dx = double{x} + 0.5 - FSide / 2.0;
  const double dy = double{y} + 0.5 - FSide / 2.0;
  // The centres coincide: a 2 × 2 picture has side 3, and canvas point (1, 1) maps to (0.5, 0.5).
  return {static_cast<float>(FWidth / 2.0 + (dx - dy) * kHalfRoot2 - 0.5),
          static_cast<float>(FHeight / 2.0 + (dx + dy) * kHalfRoot2 - 0.5)};
}

void TDiagonalTurn::turn(const std::uint8_t* luminances, std::uint8_t* turned,
                         std::uint8_t outside) const {
  const auto stride = static_cast<std::size_t>(FWidth);
  const double lastX = FWidth - 1;
  const double lastY = FHeight - 1;
  for (int y = 0; y < FSide; ++y) {
    // Along a canvas row both original coordinates grow by 1/√2 per pixel.
    const TPoint start = toOriginal(0.0f, static_cast<float>(y));
    double u = start.x;
    double v = start.y;
    std::uint8_t* out = turned + static_cast<std::size_t>(y) * static_cast<std::size_t>(FSide);
    for (int x = 0; x < FSide; ++x, u += kHalfRoot2, v += kHalfRoot2) {
      // Must precede the casts below, since converting a negative double to an unsigned type is
      // undefined.
      if (!(u >= 0.0 && v >= 0.0 && u <= lastX && v <= lastY)) {
        out[x] = outside;
        continue;
      }
      // At the last column or row the second neighbour has weight 0; stay inside the array.
      const auto i = static_cast<std::size_t>(u);
      const auto j = static_cast<std::size_t>(v);
      const double fu = u - static_cast<double>(i);
      const double fv = v - static_cast<double>(j);
      const std::size_t i1 = i + 1 < stride ? i + 1 : i;
      const std::size_t j1 = j + 1 < static_cast<std::size_t>(FHeight) ? j + 1 : j;
      const std::uint8_t* row0 = luminances + j * stride;
      const std::uint8_t* row1 = luminances + j1 * stride;
      const double top = row0[i] + (row0[i1] - row0[i]) * fu;
      const double bottom = row1[i] + (row1[i1] - row1[i]) * fu;
      // The cast truncates, so adding 0.5 rounds to nearest; a blend of 255 becomes 255.5 and
      // still fits.
      out[x] = static_cast<std::uint8_t>(top + (bottom - top) * fv + 0.5);
    }
  }
}

}  // namespace tavoli
