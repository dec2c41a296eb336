#include "engine/PictureTurn.h"

#include <cmath>
#include <cstddef>

namespace tavoli {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Exact for the quarter turns, whose sine or cosine would otherwise come out a hair off zero
// and add a pixel to the canvas.
double snapped(double value) {
  return std::abs(value) < 1e-12 ? 0.0 : value;
}

int canvasSide(double extent) {
  // Float error on a whole number must not add a pixel either.
  return static_cast<int>(std::ceil(extent - 1e-9));
}

}  // namespace

TPictureTurn::TPictureTurn(int width, int height, double degrees) noexcept
    : FWidth(width),
      FHeight(height),
      FCos(snapped(std::cos(degrees * kPi / 180.0))),
      FSin(snapped(std::sin(degrees * kPi / 180.0))),
      FTurnedWidth(width > 0 && height > 0
                       ? canvasSide(width * std::abs(FCos) + height * std::abs(FSin))
                       : 0),
      FTurnedHeight(width > 0 && height > 0
                        ? canvasSide(width * std::abs(FSin) + height * std::abs(FCos))
                        : 0) {}

TPictureTurn::TPoint TPictureTurn::toOriginal(float x, float y) const noexcept {
  // Offsets from the centres, in continuous coordinates (pixel i covers [i, i + 1)).
  const double dx = static_cast<double>(x) + 0.5 - FTurnedWidth / 2.0;
  const double dy = static_cast<double>(y) + 0.5 - FTurnedHeight / 2.0;
  return {static_cast<float>(FWidth / 2.0 + dx * FCos - dy * FSin - 0.5),
          static_cast<float>(FHeight / 2.0 + dx * FSin + dy * FCos - 0.5)};
}

TPictureTurn::TPoint TPictureTurn::toTurned(float x, float y) const noexcept {
  // The rotation above, undone: its transpose.
  const double dx = static_cast<double>(x) + 0.5 - FWidth / 2.0;
  const double dy = static_cast<double>(y) + 0.5 - FHeight / 2.0;
  return {static_cast<float>(FTurnedWidth / 2.0 + dx * FCos + dy * FSin - 0.5),
          static_cast<float>(FTurnedHeight / 2.0 - dx * FSin + dy * FCos - 0.5)};
}

void TPictureTurn::turn(const std::uint8_t* luminances, std::uint8_t* turned,
                        std::uint8_t outside) const {
  for (int y = 0; y < FTurnedHeight; ++y) {
    turnRow(luminances, y, 0, FTurnedWidth,
            turned + static_cast<std::size_t>(y) * static_cast<std::size_t>(FTurnedWidth), outside);
  }
}

void TPictureTurn::turnRow(const std::uint8_t* luminances, int y, int left, int count,
                           std::uint8_t* out, std::uint8_t outside) const {
  const auto stride = static_cast<std::size_t>(FWidth);
  const double lastX = FWidth - 1;
  const double lastY = FHeight - 1;
  // Along a canvas row the original position moves by (cos, sin) per pixel.
  const TPoint start = toOriginal(static_cast<float>(left), static_cast<float>(y));
  double u = static_cast<double>(start.x);
  double v = static_cast<double>(start.y);
  for (int x = 0; x < count; ++x, u += FCos, v += FSin) {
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
    out[x] = static_cast<std::uint8_t>(top + (bottom - top) * fv + 0.5);
  }
}

}  // namespace tavoli
