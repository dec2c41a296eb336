#include "engine/Datamatrix/Internal/BlobOutline.h"

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "tests/support/DataMatrixSymbols.h"
#include "tests/support/ModuleRendering.h"

namespace tavoli::Datamatrix::Internal {
namespace {

TEST(BlobQuadrilateral, CornersOfTheBlobInTheMiddleWhateverItsTurn) {
  // A 20-module symbol at 4 pixels turned by 30 degrees in the middle of the window, and a
  // larger dark shape along the window's edge.
  const Common::TBitMatrix modules = test::buildDataMatrixForText(20, 20, "blob");
  Common::TBitMatrix picture = test::renderRotated(modules, 4.0f, 30.0f, 240, 240);
  picture.setRegion(0, 0, 240, 30);
  const auto quad = blobQuadrilateral(picture, 0, 0, 239, 239, 3);
  ASSERT_TRUE(quad.has_value());
  const double radians = 30.0 * 3.14159265358979323846 / 180.0;
  const double half = 40.0;  // 20 modules of 4 pixels, halved
  int matched = 0;
  for (const auto& [mx, my] :
       {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
    const double x = 120.0 + std::cos(radians) * mx * half - std::sin(radians) * my * half;
    const double y = 120.0 + std::sin(radians) * mx * half + std::cos(radians) * my * half;
    for (const TOutlinePoint& corner : *quad) {
      if (std::hypot(static_cast<double>(corner.x) - x, static_cast<double>(corner.y) - y) < 6.0) {
        ++matched;
        break;
      }
    }
  }
  EXPECT_EQ(matched, 4);
  EXPECT_FALSE(blobQuadrilateral(Common::TBitMatrix(100, 100), 0, 0, 99, 99, 3).has_value());
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
