#include "engine/PictureTurn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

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

// Pixels [first, last) of a row, empty when last <= first.
struct TInterval {
  int first = 0;
  int last = 0;

  TInterval operator&(const TInterval& other) const noexcept {
    return {std::max(first, other.first), std::min(last, other.last)};
  }
};

// The x in [0, count) at which p0 + step * x lies in [0, limit): where a sample's second
// neighbour exists along that axis. Found in floating point and then narrowed until both ends
// pass the exact integer test, so rounding can only shorten it (the pixels left out take the
// general path).
TInterval insideInterval(std::int64_t p0, std::int64_t step, std::int64_t limit, int count) {
  const auto inside = [&](int x) {
    const std::int64_t p = p0 + step * x;
    return p >= 0 && p < limit;
  };
  TInterval interval{0, count};
  if (step != 0) {
    double from = static_cast<double>(-p0) / static_cast<double>(step);
    double to = static_cast<double>(limit - p0) / static_cast<double>(step);
    if (step < 0) {
      std::swap(from, to);
    }
    const double first = std::clamp(std::ceil(from), 0.0, static_cast<double>(count));
    const double last = std::clamp(std::ceil(to), 0.0, static_cast<double>(count));
    interval = {static_cast<int>(first), static_cast<int>(last)};
  }
  while (interval.first < interval.last && !inside(interval.first)) {
    ++interval.first;
  }
  while (interval.first < interval.last && !inside(interval.last - 1)) {
    --interval.last;
  }
  return interval;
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
  // Along a canvas row the original position moves by (cos, sin) per pixel. Positions are kept
  // in 16.16 fixed point and blended with 8-bit weights: a whole row costs a few integer
  // operations a pixel.
  // A row's pixels are the same whichever part of it is asked for: positions start from the
  // row's own start.
  const TPoint start = toOriginal(0.0f, static_cast<float>(y));
  constexpr double kOne = 65536.0;
  const auto du = static_cast<std::int64_t>(std::llround(FCos * kOne));
  const auto dv = static_cast<std::int64_t>(std::llround(FSin * kOne));
  const std::int64_t u0 =
      static_cast<std::int64_t>(std::llround(static_cast<double>(start.x) * kOne)) + du * left;
  const std::int64_t v0 =
      static_cast<std::int64_t>(std::llround(static_cast<double>(start.y) * kOne)) + dv * left;
  const auto maxU = static_cast<std::int64_t>(lastX * kOne);
  const auto maxV = static_cast<std::int64_t>(lastY * kOne);
  const std::size_t height = static_cast<std::size_t>(FHeight);

  // One pixel anywhere: outside, at the last column or row (where the second neighbour has
  // weight 0 and the array's end is not passed), or inside.
  const auto pixelAt = [&](std::int64_t u, std::int64_t v) -> std::uint8_t {
    if (u < 0 || v < 0 || u > maxU || v > maxV) {
      return outside;
    }
    const auto i = static_cast<std::size_t>(u >> 16);
    const auto j = static_cast<std::size_t>(v >> 16);
    const auto fu = static_cast<std::uint32_t>((u >> 8) & 0xFF);
    const auto fv = static_cast<std::uint32_t>((v >> 8) & 0xFF);
    const std::size_t i1 = i + 1 < stride ? i + 1 : i;
    const std::size_t j1 = j + 1 < height ? j + 1 : j;
    const std::uint8_t* row0 = luminances + j * stride;
    const std::uint8_t* row1 = luminances + j1 * stride;
    const std::uint32_t top = row0[i] * (256u - fu) + row0[i1] * fu;
    const std::uint32_t bottom = row1[i] * (256u - fu) + row1[i1] * fu;
    return static_cast<std::uint8_t>((top * (256u - fv) + bottom * fv + 32768u) >> 16);
  };

  // Most of a row lies where both neighbours exist: one interval, as the position moves in a
  // straight line. There the blend runs without tests and with three products, not six.
  const TInterval inside =
      insideInterval(u0, du, maxU, count) & insideInterval(v0, dv, maxV, count);
  int x = 0;
  for (; x < inside.first; ++x) {
    out[x] = pixelAt(u0 + du * x, v0 + dv * x);
  }
  std::int64_t u = u0 + du * x;
  std::int64_t v = v0 + dv * x;
  for (; x < inside.last; ++x, u += du, v += dv) {
    const std::uint8_t* p =
        luminances + static_cast<std::size_t>(v >> 16) * stride + static_cast<std::size_t>(u >> 16);
    const auto fu = static_cast<std::int32_t>((u >> 8) & 0xFF);
    const auto fv = static_cast<std::int32_t>((v >> 8) & 0xFF);
    const std::int32_t top = (p[0] << 8) + (p[1] - p[0]) * fu;
    const std::int32_t bottom = (p[stride] << 8) + (p[stride + 1] - p[stride]) * fu;
    out[x] = static_cast<std::uint8_t>(((top << 8) + (bottom - top) * fv + 32768) >> 16);
  }
  for (; x < count; ++x) {
    out[x] = pixelAt(u0 + du * x, v0 + dv * x);
  }
}

}  // namespace tavoli
