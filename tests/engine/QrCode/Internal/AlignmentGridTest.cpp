#include "engine/QrCode/Internal/AlignmentGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/GridSampler.h"
#include "engine/Common/PerspectiveTransform.h"
#include "engine/DecoderResult.h"
#include "engine/QrCode/Internal/Decoder.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode::Internal {
namespace {

constexpr float kScale = 6.0f;
constexpr float kQuiet = 4.0f;

// The symbol printed on a sheet that bulges between its finder patterns: each column between
// them drops by up to `bow` modules, most in the middle, as a page lifting off a table shows
// it; the finder patterns stay where the flat corner map puts them.
Common::TBitMatrix bowed(const Common::TBitMatrix& modules, float bow) {
  const int side = modules.width();
  const int size =
      static_cast<int>((static_cast<float>(side) + 2.0f * kQuiet + 2.0f * bow) * kScale);
  Common::TBitMatrix picture(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kScale - kQuiet;
      const float drop = bow * std::max(0.0f, std::sin(std::numbers::pi_v<float> * (u - 7.0f) /
                                                       static_cast<float>(side - 14)));
      const float v = (static_cast<float>(y) + 0.5f) / kScale - kQuiet - drop;
      const auto mx = static_cast<int>(std::floor(u));
      const auto my = static_cast<int>(std::floor(v));
      if (mx >= 0 && my >= 0 && mx < side && my < side && modules.getBit(mx, my)) {
        picture.setBit(x, y, true);
      }
    }
  }
  return picture;
}

int differing(const Common::TBitMatrix& a, const Common::TBitMatrix& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      count += a.getBit(x, y) != b.getBit(x, y) ? 1 : 0;
    }
  }
  return count;
}

// The corner map of a flat symbol: what the detector builds from the three finder patterns,
// which the bow leaves where they were.
Common::TPerspectiveTransform flatMap(int side) {
  const float far = (static_cast<float>(side) + kQuiet) * kScale;
  const float near = kQuiet * kScale;
  const auto s = static_cast<float>(side);
  return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      0.0f, 0.0f, s, 0.0f, s, s, 0.0f, s, near, near, far, near, far, far, near, far);
}

TEST(AlignmentGrid, FollowsABowThatTheCornerMapMisses) {
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(10, TErrorCorrectionLevel::L(), 1, "ALIGNMENT GRID");
  const int side = modules.width();  // 57
  const Common::TBitMatrix picture = bowed(modules, 2.0f);
  const Common::TPerspectiveTransform corners = flatMap(side);

  const std::optional<Common::TBitMatrix> flat =
      Common::TGridSampler::sampleGrid(picture, side, side, corners);
  ASSERT_TRUE(flat);
  EXPECT_GT(differing(*flat, modules), side * side / 10);

  std::optional<Common::TBitMatrix> sampled = sampleAlignmentGrid(picture, corners, side, kScale);
  ASSERT_TRUE(sampled);
  // Between two patterns the bow strays a fraction of a module from a straight line: the few
  // modules that costs, the decoder's error correction takes.
  EXPECT_LT(differing(*sampled, modules), side * side / 30);
  TQRDecoder decoder;
  const std::unique_ptr<TDecoderResult> decoded = decoder.decode(*sampled, nullptr);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Text(), "ALIGNMENT GRID");
}

TEST(AlignmentGrid, RefusesVersionsWithoutAGridOfPatterns) {
  const Common::TBitMatrix picture(200, 200);
  for (const int side : {21, 25, 41, 43}) {
    SCOPED_TRACE(side);
    EXPECT_FALSE(sampleAlignmentGrid(picture, flatMap(side), side, kScale));
  }
}

TEST(AlignmentGrid, RefusesAGridThatLeavesThePicture) {
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(7, TErrorCorrectionLevel::L(), 1, "EDGE");
  const Common::TBitMatrix picture = test::renderModules(modules, 6, 4);
  const int side = modules.width();
  const Common::TPerspectiveTransform outside =
      Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
          0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, 500.0f, 520.0f, 500.0f, 520.0f,
          520.0f, 500.0f, 520.0f);
  EXPECT_FALSE(sampleAlignmentGrid(picture, outside, side, 6.0f));
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
