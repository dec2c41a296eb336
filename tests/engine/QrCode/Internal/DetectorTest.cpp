/*
 * Exercises TDetector at two levels: the dimension estimate on bare points, and detect() on
 * rendered pictures. For pictures, the sampled grid must equal the drawn modules exactly, a
 * stricter check than decodability, since error correction would hide misread modules. The number
 * of result points tells whether an alignment pattern was used: three without, four with.
 */
#include "engine/QrCode/Internal/Detector.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/PerspectiveTransform.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/ResultPointImplementation.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode::Internal {
namespace {

TEST(TDetector, DimensionRoundsTiesToEvenAndSnapsToOneModFour) {
  struct Case {
    std::string_view name;
    float across;  // top-left to top-right, in modules
    float down;    // top-left to bottom-left
    std::optional<int> dimension;
  };

  // Finder centres lie 3.5 modules inside the edges, so the side is the mean centre distance plus
  // 7. For 17 and 17 that gives 24, which becomes 25; for 14.5 and 13.5 it gives 14 + 7 = 21.
  const Case cases[] = {
      {"14.5 and 13.5 both round to 14", 14.5f, 13.5f, 21},
      {"≡ 0 mod 4 grows by one", 17.0f, 17.0f, 25},    // 24
      {"≡ 2 mod 4 shrinks by one", 15.0f, 15.0f, 21},  // 22
      {"≡ 3 mod 4 is left for the version lookup", 16.0f, 16.0f, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TResultPoint topLeft(0.0f, 0.0f);
    // Distances are scaled by the module size of 2 passed below. Doubling is exact in binary
    // floats, so 14.5 remains a true tie after the division.
    const TResultPoint topRight(c.across * 2.0f, 0.0f);
    const TResultPoint bottomLeft(0.0f, c.down * 2.0f);
    EXPECT_EQ(TDetector::estimateDimension(topLeft, topRight, bottomLeft, 2.0f), c.dimension);
  }
  const TResultPoint origin(0.0f, 0.0f);
  // 1e30 / 1e-30 is 1e60 modules, beyond the range of both float and int, so no dimension can be
  // returned.
  const TResultPoint far(1e30f, 0.0f);
  EXPECT_EQ(TDetector::estimateDimension(origin, far, origin, 1e-30f), std::nullopt);
}

TEST(TDetector, SamplesVersionOneWithoutAnAlignmentPattern) {
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(1, TErrorCorrectionLevel::Q(), 3, "v1");
  const Common::TBitMatrix picture = test::renderModules(modules, 3, 4);
  TDetector detector(picture);
  const auto result = detector.detect();
  ASSERT_TRUE(result);
  // Version 1 has no alignment pattern, which leaves the three finder centres.
  EXPECT_EQ(result->points().size(), 3u);
  EXPECT_EQ(result->bits(), modules);
}

TEST(TDetector, UsesTheAlignmentPatternUnderPerspective) {
  // Version 4 seen from below: a trapezoid whose fourth corner lies some 6 modules from where
  // the parallelogram of the finder patterns puts it, so the grid only comes out right through
  // the alignment pattern.
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(4, TErrorCorrectionLevel::L(), 6, "keystone");
  const int side = 33;
  Common::TBitMatrix picture(300, 300);
  // The map runs from picture to grid, so each pixel looks up its module and the drawing has no
  // gaps. The top edge is 210 pixels wide and the bottom 170; a parallelogram would put the fourth
  // corner at x = 250 + 60 − 40 = 270 instead of 230.
  const Common::TPerspectiveTransform toGrid =
      Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
          40, 40, 250, 40, 230, 230, 60, 230, 0, 0, side, 0, side, side, 0, side);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      // Adding 0.5 samples the pixel at its centre.
      std::array<float, 2> point{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      toGrid.transformPoints(point);
      // The bounds are tested before the cast, which truncates toward zero and would turn −0.3
      // into module 0.
      if (point[0] >= 0 && point[1] >= 0 && point[0] < side && point[1] < side &&
          modules.getBit(static_cast<int>(point[0]), static_cast<int>(point[1]))) {
        picture.setBit(x, y, true);
      }
    }
  }
  TDetector detector(picture);
  const auto result = detector.detect();
  ASSERT_TRUE(result);
  ASSERT_EQ(result->points().size(), 4u);
  EXPECT_EQ(result->bits(), modules);
}

TEST(TDetector, FindsNothingOnABlankPicture) {
  const Common::TBitMatrix picture(200, 150);
  TDetector detector(picture);
  EXPECT_EQ(detector.detect(), nullptr);
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
