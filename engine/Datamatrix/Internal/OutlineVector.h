// Plane vectors and lines in double precision, as the outline stages measure a symbol's edges in
// fractions of a pixel and hand them to each other.
#pragma once

#include <cmath>

namespace tavoli::Datamatrix::Internal {

struct TVec {
  double x;
  double y;
};

[[nodiscard]] inline TVec operator+(TVec a, TVec b) noexcept {
  return {a.x + b.x, a.y + b.y};
}

[[nodiscard]] inline TVec operator-(TVec a, TVec b) noexcept {
  return {a.x - b.x, a.y - b.y};
}

[[nodiscard]] inline TVec operator*(TVec a, double s) noexcept {
  return {a.x * s, a.y * s};
}

[[nodiscard]] inline double dot(TVec a, TVec b) noexcept {
  return a.x * b.x + a.y * b.y;
}

[[nodiscard]] inline double length(TVec a) noexcept {
  return std::sqrt(dot(a, a));
}

// A straight line through `point` along the unit vector `direction`.
struct TLine {
  TVec point;
  TVec direction;
};

}  // namespace tavoli::Datamatrix::Internal
