/*
 * Checks that sampleTimingGrid reads symbols whose modules change in width across the picture,
 * where an even grid between the same corners fails. boundaries lays out the module edges along
 * one axis, drawUneven fills the dark modules between two such lists, and the first and last
 * boundaries then serve as the symbol's corners. The sampler must also return nothing when the
 * modules are already even or the picture is solid dark.
 */
#include "engine/Datamatrix/Internal/TimingGrid.h"

#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/GridSampler.h"
#include "tests/support/DataMatrixSymbols.h"

namespace tavoli::Datamatrix::Internal {
namespace {

constexpr int kMargin = 10;

// Where each module boundary falls: modules widening from `first` pixels by `growth` each, as
// on a label bending away from the camera.
std::vector<int> boundaries(int count, float first, float growth) {
  // The list ends up with count + 1 entries, so module k spans at[k] to at[k + 1].
  std::vector<int> at{kMargin};
  float position = kMargin;
  for (int k = 0; k < count; ++k) {
    // The running position stays unrounded, so rounding errors do not add up: widths from 6.0
    // growing by 0.6 reach 16, 22.6 and 29.8, stored as 16, 23 and 30. A negative growth must
    // leave the last width above zero, as 12 - 0.35 · 19 = 5.35 does.
    position += first + growth * static_cast<float>(k);
    at.push_back(static_cast<int>(std::lround(position)));
  }
  return at;
}

// The modules drawn between the given column and row boundaries.
Common::TBitMatrix drawUneven(const Common::TBitMatrix& modules, const std::vector<int>& xs,
                              const std::vector<int>& ys) {
  Common::TBitMatrix picture(xs.back() + kMargin, ys.back() + kMargin);
  for (int row = 0; row < modules.height(); ++row) {
    for (int column = 0; column < modules.width(); ++column) {
      if (modules.getBit(column, row)) {
        // Sizes taken as differences of shared boundaries leave neither gaps nor overlaps between
        // neighbouring dark modules.
        picture.setRegion(
            xs[static_cast<std::size_t>(column)], ys[static_cast<std::size_t>(row)],
            xs[static_cast<std::size_t>(column) + 1] - xs[static_cast<std::size_t>(column)],
            ys[static_cast<std::size_t>(row) + 1] - ys[static_cast<std::size_t>(row)]);
      }
    }
  }
  return picture;
}

TEST(SampleTimingGrid, ModulesCrowdedTowardsOneSideReadAsPrinted) {
  const struct {
    int size;
    float first;
    float growth;
  } cases[] = {{14, 6.0f, 0.6f}, {20, 12.0f, -0.35f}};

  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const Common::TBitMatrix modules = test::buildDataMatrixForText(c.size, c.size, "case-138");
    const std::vector<int> xs = boundaries(c.size, c.first, c.growth);
    const std::vector<int> ys = boundaries(c.size, c.first, c.growth / 2.0f);
    const Common::TBitMatrix picture = drawUneven(modules, xs, ys);
    const auto left = static_cast<float>(xs.front());
    const auto right = static_cast<float>(xs.back());
    const auto top = static_cast<float>(ys.front());
    const auto bottom = static_cast<float>(ys.back());
    const TOutlineCorners corners{.topLeft = {left, top},
                                  .bottomLeft = {left, bottom},
                                  .bottomRight = {right, bottom},
                                  .topRight = {right, top}};

    // Spread evenly between the corners, the grid misses modules; placed by the timing edges,
    // it reads every one.
    const std::optional<Common::TBitMatrix> even = Common::TGridSampler::sampleGrid(
        picture, c.size, c.size, modulesToPicture(corners, c.size, c.size));
    ASSERT_TRUE(even.has_value());
    // In the first case the columns span 10 to 149, so an even spread puts the centre of column 1
    // at 10 + 1.5 · 139 / 14 ≈ 24.9, which is inside column 2, drawn from 23 to 30.
    EXPECT_FALSE(*even == modules);
    const std::optional<Common::TBitMatrix> timed =
        sampleTimingGrid(picture, corners, c.size, c.size);
    ASSERT_TRUE(timed.has_value());
    EXPECT_TRUE(*timed == modules) << timed->ToString() << "\n" << modules.ToString();
  }
}

TEST(SampleTimingGrid, AnEvenGridOrNoTimingGivesNothing) {
  const Common::TBitMatrix modules = test::buildDataMatrixForText(14, 14, "even");
  const std::vector<int> xs = boundaries(14, 8.0f, 0.0f);
  const Common::TBitMatrix picture = drawUneven(modules, xs, xs);
  const auto low = static_cast<float>(xs.front());
  const auto high = static_cast<float>(xs.back());
  const TOutlineCorners corners{.topLeft = {low, low},
                                .bottomLeft = {low, high},
                                .bottomRight = {high, high},
                                .topRight = {high, low}};
  EXPECT_FALSE(sampleTimingGrid(picture, corners, 14, 14).has_value());
  Common::TBitMatrix solid(static_cast<int>(high) + kMargin);
  // This picture has the same 132-pixel side as the even one, so the corners still lie inside it,
  // but without a light pixel there is no colour change to place modules by.
  solid.setRegion(0, 0, solid.width(), solid.height());
  EXPECT_FALSE(sampleTimingGrid(solid, corners, 14, 14).has_value());
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
