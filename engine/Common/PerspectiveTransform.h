// The 3 × 3 projective transform that maps a symbol's module grid onto the picture.
#pragma once

#include <array>
#include <span>

namespace tavoli::Common {

// The matrix M with rows (a11 a12 a13), (a21 a22 a23), (a31 a32 a33); a point (x, y) maps as the
// row vector (x, y, 1) · M divided by its third component. An immutable value: every
// combination returns a new transform. Single-precision throughout, each intermediate rounded
// to float as it is computed (the build disables contraction into fused multiply-adds).
class TPerspectiveTransform {
 public:
  // Note the order: column by column of M, not the field order.
  TPerspectiveTransform(float c11, float c21, float c31, float c12, float c22, float c32, float c13,
                        float c23, float c33) noexcept;

  // Maps corner i of the first quadrilateral (xi, yi) onto corner i of the second (xip, yip).
  [[nodiscard]] static TPerspectiveTransform quadrilateralToQuadrilateral(
      float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float x0p,
      float y0p, float x1p, float y1p, float x2p, float y2p, float x3p, float y3p) noexcept;

  // Corner 0 → (0, 0), 1 → (1, 0), 2 → (1, 1), 3 → (0, 1), up to scale (the adjugate stands in
  // for the inverse).
  [[nodiscard]] static TPerspectiveTransform quadrilateralToSquare(float x0, float y0, float x1,
                                                                   float y1, float x2, float y2,
                                                                   float x3, float y3) noexcept;

  // The unit square onto the quadrilateral. A degenerate quadrilateral (zero denominator) gives
  // a finite transform with a13 = a23 = 0.
  [[nodiscard]] static TPerspectiveTransform squareToQuadrilateral(float x0, float y0, float x1,
                                                                   float y1, float x2, float y2,
                                                                   float x3, float y3) noexcept;

  // Maps the flat array x0, y0, x1, y1, … in place; a trailing odd element stays untouched. A
  // point on the line at infinity comes out non-finite: callers check before converting.
  void transformPoints(std::span<float> points) const noexcept;

  // Maps (xValues[i], yValues[i]) in place for every i below xValues.size().
  // REQUIRES: yValues.size() >= xValues.size().
  void transformPoints(std::span<float> xValues, std::span<float> yValues) const noexcept;

  // a11, a12, a13, a21, a22, a23, a31, a32, a33.
  [[nodiscard]] std::array<float, 9> coefficients() const noexcept {
    return {a11, a12, a13, a21, a22, a23, a31, a32, a33};
  }

 private:
  [[nodiscard]] TPerspectiveTransform adjugate() const noexcept;
  // other × this: mapping by the product maps by `other` first, then by this transform.
  [[nodiscard]] TPerspectiveTransform multiply(const TPerspectiveTransform& other) const noexcept;

  float a11;
  float a12;
  float a13;
  float a21;
  float a22;
  float a23;
  float a31;
  float a32;
  float a33;
};

}  // namespace tavoli::Common
