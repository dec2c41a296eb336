/*
 * Tests the 3 × 3 projective map and the ways to build it from four corner points. Points are
 * mapped in place: x and y are combined with the coefficients and then divided by a common
 * denominator, so the coefficients count only up to a common factor. Exact comparison is used
 * where the arithmetic stays on small whole numbers, and a tolerance where division brings
 * rounding.
 */
#include "engine/Common/PerspectiveTransform.h"

#include <array>
#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

namespace tavoli::Common {
namespace {

using Coefficients = std::array<float, 9>;  // a11, a12, a13, a21, a22, a23, a31, a32, a33

// transformPoints overwrites its input, so the point goes in and comes back in the same array.
std::array<float, 2> mapPoint(const TPerspectiveTransform& transform, float x, float y) {
  std::array<float, 2> point{x, y};
  transform.transformPoints(point);
  return point;
}

TEST(TPerspectiveTransform, ConstructorTakesCoefficientsColumnByColumn) {
  const TPerspectiveTransform transform(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // The second argument ends up as a21, not a12. A shift therefore stands in the third and sixth
  // arguments, a31 and a32.
  EXPECT_EQ(transform.coefficients(), (Coefficients{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

TEST(TPerspectiveTransform, SquareToQuadrilateralBranches) {
  struct Case {
    std::string_view name;
    // x, y pairs for the images of (0, 0), (1, 0), (1, 1) and (0, 1), in that order. For the
    // parallelogram 2 − 12 + 14 − 4 = 0 and 3 − 5 + 15 − 13 = 0, so the map has no projective
    // part: x' = 10x + 2y + 2 takes (1, 1) to 14.
    std::array<float, 8> corners;
    Coefficients expected;
  };

  const Case cases[] = {
      {"unit square is the identity", {0, 0, 1, 0, 1, 1, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"parallelogram is affine", {2, 3, 12, 5, 14, 15, 4, 13}, {10, 2, 0, 2, 10, 0, 2, 3, 1}},
      // Not a parallelogram (dx3 = −2), but all on one line: the denominator is 0 and the
      // projective terms stay 0 instead of dividing by zero.
      {"collinear corners", {0, 0, 1, 0, 3, 0, 4, 0}, {1, 0, 0, 4, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& k = c.corners;
    const Coefficients actual =
        TPerspectiveTransform::squareToQuadrilateral(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7])
            .coefficients();
    EXPECT_EQ(actual, c.expected);
  }
}

TEST(TPerspectiveTransform, QuadrilateralToQuadrilateralMapsCornerOntoCorner) {
  // A grid square onto a perspective-distorted picture quadrilateral.
  const std::array<float, 8> grid{3.5f, 3.5f, 17.5f, 3.5f, 14.5f, 14.5f, 3.5f, 17.5f};
  const std::array<float, 8> picture{40, 52, 310, 70, 280, 330, 30, 300};
  const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
      grid[0], grid[1], grid[2], grid[3], grid[4], grid[5], grid[6], grid[7], picture[0],
      picture[1], picture[2], picture[3], picture[4], picture[5], picture[6], picture[7]);
  for (std::size_t i = 0; i < 8; i += 2) {
    SCOPED_TRACE(i / 2);
    const auto point = mapPoint(transform, grid[i], grid[i + 1]);
    EXPECT_NEAR(point[0], picture[i], 1e-3f);
    EXPECT_NEAR(point[1], picture[i + 1], 1e-3f);
  }
  // Onto itself: the identity up to scale.
  const TPerspectiveTransform self = TPerspectiveTransform::quadrilateralToQuadrilateral(
      picture[0], picture[1], picture[2], picture[3], picture[4], picture[5], picture[6],
      picture[7], picture[0], picture[1], picture[2], picture[3], picture[4], picture[5],
      picture[6], picture[7]);
  // The scale cancels in the division, so a mapped point is compared and not the coefficients.
  const auto inside = mapPoint(self, 150.0f, 160.0f);
  EXPECT_NEAR(inside[0], 150.0f, 1e-2f);
  EXPECT_NEAR(inside[1], 160.0f, 1e-2f);
}

TEST(TPerspectiveTransform, QuadrilateralToSquareInvertsSquareToQuadrilateral) {
  const std::array<float, 8> q{10, 10, 90, 20, 100, 110, 5, 95};
  const TPerspectiveTransform toSquare =
      TPerspectiveTransform::quadrilateralToSquare(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
  const std::array<float, 8> unit{0, 0, 1, 0, 1, 1, 0, 1};
  for (std::size_t i = 0; i < 8; i += 2) {
    SCOPED_TRACE(i / 2);
    const auto point = mapPoint(toSquare, q[i], q[i + 1]);
    EXPECT_NEAR(point[0], unit[i], 1e-5f);
    EXPECT_NEAR(point[1], unit[i + 1], 1e-5f);
  }
}

TEST(TPerspectiveTransform, TransformPointsLeavesATrailingOddElementAndMapsParallelArrays) {
  const TPerspectiveTransform shift(1, 0, 10, 0, 1, 20, 0, 0, 1);
  // Two pairs and one left over: (1, 2) becomes (11, 22), and 99 has no partner.
  std::array<float, 5> flat{1, 2, 3, 4, 99};
  shift.transformPoints(flat);
  EXPECT_EQ(flat, (std::array<float, 5>{11, 22, 13, 24, 99}));
  std::array<float, 2> xs{1, 2};
  std::array<float, 3> ys{5, 6, 7};
  // The shorter array sets the number of points: two here, so the third y stays 7.
  shift.transformPoints(xs, ys);
  EXPECT_EQ(xs, (std::array<float, 2>{11, 12}));
  EXPECT_EQ(ys, (std::array<float, 3>{25, 26, 7}));
}

TEST(TPerspectiveTransform, PointOnTheLineAtInfinityComesOutNonFinite) {
  // Denominator a13·x + a23·y + a33 = x − 1 vanishes at x = 1.
  const TPerspectiveTransform transform(1, 0, 0, 0, 1, 0, 1, 0, -1);
  // The numerators 1 and 0.5 are not zero, so the division by 0 gives infinities and no exception;
  // a caller has to test for them.
  const auto point = mapPoint(transform, 1.0f, 0.5f);
  EXPECT_FALSE(std::isfinite(point[0]));
  EXPECT_FALSE(std::isfinite(point[1]));
}

}  // namespace
}  // namespace tavoli::Common
