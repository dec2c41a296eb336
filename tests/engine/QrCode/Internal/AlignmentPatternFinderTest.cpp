#include "engine/QrCode/Internal/AlignmentPatternFinder.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/ResultPoint.h"

namespace tavoli::QrCode::Internal {
namespace {

// An alignment pattern (5 × 5 modules: dark ring, light ring, dark centre) at `scale` pixels a
// module with its top-left corner at (left, top).
void drawAlignment(Common::TBitMatrix& picture, int left, int top, int scale) {
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool ring = x == 0 || y == 0 || x == 4 || y == 4;
      if (ring || (x == 2 && y == 2)) {
        picture.setRegion(left + x * scale, top + y * scale, scale, scale);
      }
    }
  }
}

TEST(TAlignmentPatternFinder, FindsThePatternCentreInTheArea) {
  Common::TBitMatrix picture(100, 100);
  drawAlignment(picture, 40, 50, 4);  // centre at (50, 60)
  std::vector<IResultPointPtr> reported;
  TAlignmentPatternFinder finder(picture, 30, 40, 40, 40, 4.0f,
                                 [&](const IResultPointPtr& p) { reported.push_back(p); });
  const IAlignmentPatternPtr pattern = finder.find();
  ASSERT_TRUE(pattern);
  EXPECT_NEAR(pattern->x(), 50.0f, 0.6f);
  EXPECT_NEAR(pattern->y(), 60.0f, 0.6f);
  EXPECT_NEAR(pattern->moduleSize(), 4.0f, 0.5f);
  EXPECT_EQ(reported.size(), 1u);  // the first sighting; the second confirms it
}

TEST(TAlignmentPatternFinder, FindsNothingOfTheWrongSizeOrOutsideTheArea) {
  Common::TBitMatrix picture(100, 100);
  drawAlignment(picture, 40, 50, 4);
  // Expecting modules twice as large, the 4-pixel runs fail the ratio.
  TAlignmentPatternFinder wrongSize(picture, 30, 40, 40, 40, 8.0f, {});
  EXPECT_EQ(wrongSize.find(), nullptr);
  TAlignmentPatternFinder elsewhere(picture, 0, 0, 30, 30, 4.0f, {});
  EXPECT_EQ(elsewhere.find(), nullptr);
}

TEST(TAlignmentPatternFinder, ASingleSightingIsReturnedAtTheEnd) {
  // A pattern 3 pixels a module whose centre row is the only row whose dark run the vertical
  // check confirms once: search an area one row high.
  Common::TBitMatrix picture(60, 60);
  drawAlignment(picture, 20, 20, 3);  // centre at (27.5, 27.5)
  TAlignmentPatternFinder finder(picture, 10, 27, 40, 1, 3.0f, {});
  const IAlignmentPatternPtr pattern = finder.find();
  ASSERT_TRUE(pattern);
  EXPECT_NEAR(pattern->x(), 27.5f, 0.6f);
  EXPECT_NEAR(pattern->y(), 27.5f, 0.6f);
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
