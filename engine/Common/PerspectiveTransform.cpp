/*
 * Builds projective transforms from corner points and applies them to coordinates. A mapping
 * between two quadrilaterals goes through the unit square: the first is taken to the square, the
 * square to the second, and the two matrices are multiplied into one. Matrices are defined only up
 * to a common factor, which the division by the third component cancels when points are mapped.
 */
#include "engine/Common/PerspectiveTransform.h"

#include <cassert>
#include <cstddef>

namespace tavoli::Common {

TPerspectiveTransform::TPerspectiveTransform(float c11, float c21, float c31, float c12, float c22,
                                             float c32, float c13, float c23, float c33) noexcept
    : a11(c11), a12(c12), a13(c13), a21(c21), a22(c22), a23(c23), a31(c31), a32(c32), a33(c33) {}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToQuadrilateral(
    float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float x0p,
    float y0p, float x1p, float y1p, float x2p, float y2p, float x3p, float y3p) noexcept {
  const TPerspectiveTransform qToS = quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
  const TPerspectiveTransform sToQ = squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
  // The argument of multiply is applied first, so qToS has to be the argument; swapping the two
  // would give a different mapping.
  return sToQ.multiply(qToS);
}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToSquare(float x0, float y0, float x1,
                                                                   float y1, float x2, float y2,
                                                                   float x3, float y3) noexcept {
  // The adjugate is the inverse times the determinant, so no division is needed here, even for a
  // singular matrix.
  return squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3).adjugate();
}

TPerspectiveTransform TPerspectiveTransform::squareToQuadrilateral(float x0, float y0, float x1,
                                                                   float y1, float x2, float y2,
                                                                   float x3, float y3) noexcept {
  const float dx3 = x0 - x1 + x2 - x3;
  const float dy3 = y0 - y1 + y2 - y3;
  // Both sums vanish when the diagonals share a midpoint. Corners (2, 3), (6, 3), (6, 5), (2, 5)
  // give x = 4u + 2 and y = 2v + 3, so the square's centre lands on (4, 4).
  if (dx3 == 0.0f && dy3 == 0.0f) {
    // A parallelogram: the mapping is affine.
    return {x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0f, 0.0f, 1.0f};
  }
  const float dx1 = x1 - x2;
  const float dx2 = x3 - x2;
  const float dy1 = y1 - y2;
  const float dy2 = y3 - y2;
  // Cross product of the two sides meeting at corner 2; it is zero when corners 1, 2 and 3 lie on
  // one line.
  const float denominator = dx1 * dy2 - dx2 * dy1;
  float a13 = 0.0f;
  float a23 = 0.0f;
  if (denominator != 0.0f) {
    // Corners (0, 0), (4, 0), (3, 3), (0, 4) give a denominator of -8 and a13 = a23 = 0.5. Point
    // (1, 1) then has third component 2 and x = 6 / 2 = 3, which is corner 2.
    a13 = (dx3 * dy2 - dx2 * dy3) / denominator;
    a23 = (dx1 * dy3 - dx3 * dy1) / denominator;
  }
  return {x1 - x0 + a13 * x1,
          x3 - x0 + a23 * x3,
          x0,
          y1 - y0 + a13 * y1,
          y3 - y0 + a23 * y3,
          y0,
          a13,
          a23,
          1.0f};
}

void TPerspectiveTransform::transformPoints(std::span<float> points) const noexcept {
  const std::size_t count = points.size();
  // Comparing i + 1 with count, rather than i with count - 1, avoids unsigned wraparound on an
  // empty span.
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    // Both inputs are copied first, since the new y still needs the old x after points[i] is
    // overwritten.
    const float x = points[i];
    const float y = points[i + 1];
    const float denominator = a13 * x + a23 * y + a33;
    points[i] = (a11 * x + a21 * y + a31) / denominator;
    points[i + 1] = (a12 * x + a22 * y + a32) / denominator;
  }
}

void TPerspectiveTransform::transformPoints(std::span<float> xValues,
                                            std::span<float> yValues) const noexcept {
  // The loop bound comes from xValues alone, and the assert disappears under NDEBUG, so callers
  // must keep to the size rule themselves.
  assert(yValues.size() >= xValues.size());
  for (std::size_t i = 0; i < xValues.size(); ++i) {
    const float x = xValues[i];
    const float y = yValues[i];
    const float denominator = a13 * x + a23 * y + a33;
    xValues[i] = (a11 * x + a21 * y + a31) / denominator;
    yValues[i] = (a12 * x + a22 * y + a32) / denominator;
  }
}

// Transposed cofactors, listed column by column as the constructor expects.
TPerspectiveTransform TPerspectiveTransform::adjugate() const noexcept {
  return {a22 * a33 - a23 * a32, a23 * a31 - a21 * a33, a21 * a32 - a22 * a31,
          a13 * a32 - a12 * a33, a11 * a33 - a13 * a31, a12 * a31 - a11 * a32,
          a12 * a23 - a13 * a22, a13 * a21 - a11 * a23, a11 * a22 - a12 * a21};
}

TPerspectiveTransform TPerspectiveTransform::multiply(
    const TPerspectiveTransform& other) const noexcept {
  // result[i][j] = Σk other[i][k] · this[k][j], passed to the constructor column by column.
  return {other.a11 * a11 + other.a12 * a21 + other.a13 * a31,
          other.a21 * a11 + other.a22 * a21 + other.a23 * a31,
          other.a31 * a11 + other.a32 * a21 + other.a33 * a31,
          other.a11 * a12 + other.a12 * a22 + other.a13 * a32,
          other.a21 * a12 + other.a22 * a22 + other.a23 * a32,
          other.a31 * a12 + other.a32 * a22 + other.a33 * a32,
          other.a11 * a13 + other.a12 * a23 + other.a13 * a33,
          other.a21 * a13 + other.a22 * a23 + other.a23 * a33,
          other.a31 * a13 + other.a32 * a23 + other.a33 * a33};
}

}  // namespace tavoli::Common
