/*
 * Tests reading a module grid out of a bit picture through a perspective transform. Row ends that
 * land just outside the picture are pulled back to its edge, while a row end further out, or a
 * sample point that is not finite, makes the sampling fail. The pictures and transforms are simple
 * enough for the mapped coordinates to be worked out by hand.
 */
#include "engine/Common/GridSampler.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/PerspectiveTransform.h"

namespace tavoli::Common {
namespace {

TEST(TGridSampler, RefusesNonPositiveDimensions) {
  const TBitMatrix image(10, 10);
  const TPerspectiveTransform identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
  EXPECT_FALSE(TGridSampler::sampleGrid(image, 0, 5, identity));
  EXPECT_FALSE(TGridSampler::sampleGrid(image, 5, -1, identity));
}

TEST(TGridSampler, ReadsEveryModuleCentreOfAScaledGrid) {
  constexpr int kModules = 21;
  constexpr int kScale = 3;
  constexpr int kOffset = 5;
  std::mt19937 random(7);
  TBitMatrix expected(kModules);
  TBitMatrix image(kModules * kScale + 2 * kOffset);
  for (int y = 0; y < kModules; ++y) {
    for (int x = 0; x < kModules; ++x) {
      if ((random() & 1u) != 0) {
        expected.setBit(x, y, true);
        // Module (x, y) becomes a 3 × 3 block. The centre of module 0 maps to 5 + 0.5·3 = 6.5,
        // which lies in pixel 6, the middle of columns 5 to 7.
        image.setRegion(kOffset + x * kScale, kOffset + y * kScale, kScale, kScale);
      }
    }
  }
  constexpr auto kFar = static_cast<float>(kOffset + kModules * kScale);
  constexpr auto kNear = static_cast<float>(kOffset);
  constexpr auto kSide = static_cast<float>(kModules);
  // The corners go round from the top left by way of the top right, first in the grid (0 to 21),
  // then in the picture (5 to 68).
  const std::optional<TBitMatrix> sampled =
      TGridSampler::sampleGrid(image, kModules, kModules, 0, 0, kSide, 0, kSide, kSide, 0, kSide,
                               kNear, kNear, kFar, kNear, kFar, kFar, kNear, kFar);
  ASSERT_TRUE(sampled);
  EXPECT_EQ(*sampled, expected);
}

TEST(TGridSampler, ClampsOnlyRowEndsOnePixelOutside) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

  struct Case {
    std::string_view name;
    std::vector<float> points;
    bool ok;
    // Read only when ok is true. In the third case the walk pulls (10.5, 8.2) to (9, 7) and (−0.5,
    // 2) to (0, 2), then stops at (3, 3), which needs nothing, so the interior (20, 20) stays as
    // it is.
    std::vector<float> after;
  };

  // The picture is 10 wide and 8 high.
  const Case cases[] = {
      {"-0.25 floors to -1 and is clamped", {-0.25f, 3, 4, 3}, true, {0, 3, 4, 3}},
      {"-2 fails", {-1.5f, 3, 4, 3}, false, {}},
      {"x = width is clamped and the walk goes on",
       {10.5f, 8.2f, -0.5f, 2, 3, 3, 20, 20, 5, 5},
       true,
       {9, 7, 0, 2, 3, 3, 20, 20, 5, 5}},
      {"beyond the bottom fails", {1, 9.0f, 2, 2}, false, {}},
      {"backward pass clamps the last point", {1, 1, 2, 2, 3, -1}, true, {1, 1, 2, 2, 3, 0}},
      {"nan fails", {kNaN, 1, 2, 2}, false, {}},
  };
  const TBitMatrix image(10, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> points = c.points;
    EXPECT_EQ(TGridSampler::checkAndClampPoints(image, points), c.ok);
    if (c.ok) {
      EXPECT_EQ(points, c.after);
    }
  }
}

TEST(TGridSampler, FailsWhenARowEndLiesFurtherOut) {
  const TBitMatrix image(10, 10);
  // Maps the grid at twice its size: the last column of a 6-wide grid lands at x = 11.
  const TPerspectiveTransform doubled(2, 0, 0, 0, 2, 0, 0, 0, 1);
  EXPECT_FALSE(TGridSampler::sampleGrid(image, 6, 1, doubled));
  // The last centre is now 4.5·2 = 9, inside the 10 pixels.
  EXPECT_TRUE(TGridSampler::sampleGrid(image, 5, 5, doubled));
}

TEST(TGridSampler, FailsOnANonFiniteInteriorSamplePoint) {
  // x' = y' = (x − 2.5) / (x − 1.5): the row ends map to 2 and 0.5, which need no clamping,
  // but the centre of column 1 lies on the line at infinity.
  const TPerspectiveTransform transform(1, 0, -2.5f, 1, 0, -2.5f, 1, 0, -1.5f);
  TBitMatrix image(10, 10);
  image.setRegion(0, 0, 10, 10);
  EXPECT_FALSE(TGridSampler::sampleGrid(image, 4, 1, transform));
  // Without column 1 on the line the same kind of map samples fine.
  const TPerspectiveTransform shifted(1, 0, -2.5f, 1, 0, -2.5f, 1, 0, -1.25f);
  // Column 1 now maps to −1 / 0.25 = −4, outside the picture but finite; an interior point like
  // that does not fail the sampling.
  EXPECT_TRUE(TGridSampler::sampleGrid(image, 4, 1, shifted));
}

}  // namespace
}  // namespace tavoli::Common
