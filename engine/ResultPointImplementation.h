// The plain result point and the helpers every detector uses on points.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/ResultPoint.h"

namespace tavoli {

// A point with single-precision coordinates. Its hash reads the raw bytes of each float
// big-endian, so the bytes are kept beside the floats as they were last refreshed.
class TResultPoint : public IResultPoint {
 public:
  TResultPoint() : TResultPoint(0.0f, 0.0f) {}

  TResultPoint(float pX, float pY);

  void setX(float value) override;
  void setY(float value) override;

  [[nodiscard]] float x() const noexcept override { return Fx; }

  [[nodiscard]] float y() const noexcept override { return Fy; }

  [[nodiscard]] bool Equals(const IResultPoint* other) const override;
  [[nodiscard]] std::int32_t GetHashCode() const override;
  [[nodiscard]] std::string ToString() const override;

 private:
  using TSingleArray = std::array<std::uint8_t, 4>;

  float Fx;
  float Fy;
  TSingleArray bytesX;
  TSingleArray bytesY;
  mutable std::string FToString;
};

namespace TResultPointHelpers {

[[nodiscard]] IResultPointPtr CreateResultPoint();
[[nodiscard]] IResultPointPtr CreateResultPoint(float pX, float pY);

// Euclidean distance, computed in double precision and returned as float.
[[nodiscard]] float distance(const IResultPoint& pattern1, const IResultPoint& pattern2);

// Puts three points in the order (B, A, C) where A is the corner opposite the longest side and
// B, C follow clockwise in picture coordinates. Works on any pointer-like to an IResultPoint
// kind (finder patterns keep their own type).
template <typename PointPtr>
void orderBestPatterns(std::array<PointPtr, 3>& patterns) {
  const float d01 = distance(*patterns[0], *patterns[1]);
  const float d12 = distance(*patterns[1], *patterns[2]);
  const float d02 = distance(*patterns[0], *patterns[2]);
  PointPtr a;
  PointPtr b;
  PointPtr c;
  if (d12 >= d01 && d12 >= d02) {
    a = patterns[0];
    b = patterns[1];
    c = patterns[2];
  } else if (d02 >= d12 && d02 >= d01) {
    a = patterns[1];
    b = patterns[0];
    c = patterns[2];
  } else {
    a = patterns[2];
    b = patterns[0];
    c = patterns[1];
  }
  // Each product is rounded to float before the subtraction, as single-precision code does.
  const float left = (c->x() - a->x()) * (b->y() - a->y());
  const float right = (c->y() - a->y()) * (b->x() - a->x());
  const float z = left - right;
  if (z < 0.0f || std::isnan(z)) {
    std::swap(b, c);
  }
  patterns[0] = std::move(b);
  patterns[1] = std::move(a);
  patterns[2] = std::move(c);
}

}  // namespace TResultPointHelpers

}  // namespace tavoli
