#include "engine/Datamatrix/Photo/FinderL.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "tests/support/DataMatrixSymbols.h"

namespace tavoli::Datamatrix::Photo {
namespace {

// The outlines whose L corner lies within `tolerance` of `corner`.
int lsCorneredAt(const std::vector<TRoughOutline>& outlines, Point corner, float tolerance) {
  int count = 0;
  for (const TRoughOutline& outline : outlines) {
    if (std::hypot(outline[1].x - corner.x, outline[1].y - corner.y) <= tolerance) {
      ++count;
    }
  }
  return count;
}

TEST(FindFinderLs, TheLCornerOfEachSymbolWhateverItsTurn) {
  // drawDataMatrix returns the corners clockwise from the symbol's own top-left: the L's corner,
  // where the solid edges meet, is the fourth (bottom-left).
  for (const float degrees : {0.0f, 30.0f, 90.0f, 200.0f, 315.0f}) {
    SCOPED_TRACE(std::to_string(degrees) + " degrees");
    Common::TBitMatrix picture(300, 300);
    const Quadrilateral outline = test::drawDataMatrix(
        picture, test::buildDataMatrixForText(16, 16, "finder"), 6.0f, degrees, 150.0f, 150.0f, 2);
    const std::vector<TRoughOutline> ls = findFinderLs(picture, 0, 0, 299, 299, 16);
    EXPECT_EQ(lsCorneredAt(ls, outline[3], 3.0f), 1);
  }
}

TEST(FindFinderLs, ShapesThePrintTestRefusesArePassedOver) {
  // The test is asked about each shape's box in the picture's pixels, a window's offset added.
  Common::TBitMatrix picture(300, 300);
  const Quadrilateral outline = test::drawDataMatrix(
      picture, test::buildDataMatrixForText(16, 16, "finder"), 6.0f, 0.0f, 170.0f, 160.0f, 2);
  std::vector<std::array<int, 4>> asked;
  const auto refuseAll = [&asked](int left, int top, int right, int bottom) {
    asked.push_back({left, top, right, bottom});
    return false;
  };
  EXPECT_TRUE(findFinderLs(picture, 20, 10, 299, 299, 16, 0, {}, false, refuseAll).empty());
  const auto holdsSymbol = [&](const std::array<int, 4>& box) {
    return std::all_of(outline.begin(), outline.end(), [&](const Point& p) {
      return p.x >= static_cast<float>(box[0]) - 2.0f && p.x <= static_cast<float>(box[2]) + 2.0f &&
             p.y >= static_cast<float>(box[1]) - 2.0f && p.y <= static_cast<float>(box[3]) + 2.0f;
    });
  };
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), holdsSymbol));
  EXPECT_EQ(lsCorneredAt(findFinderLs(picture, 20, 10, 299, 299, 16, 0, {}, false,
                                      [](int, int, int, int) { return true; }),
                         outline[3], 3.0f),
            1);
}

TEST(FindFinderLs, ErodingDropsAThinLineJoiningTheSymbolToTheScene) {
  // A two-pixel rule runs along the solid edge, touching it, to the picture's edges: the symbol
  // and the rule are one shape that the window cuts, until a pixel's erosion takes the rule.
  Common::TBitMatrix picture(300, 300);
  const Quadrilateral outline = test::drawDataMatrix(
      picture, test::buildDataMatrixForText(14, 14, "rule"), 8.0f, 0.0f, 150.0f, 150.0f, 2);
  const int left = static_cast<int>(std::lround(outline[0].x));
  picture.setRegion(left - 2, 0, 2, 300);
  EXPECT_EQ(lsCorneredAt(findFinderLs(picture, 0, 0, 299, 299, 16, 0), outline[3], 4.0f), 0);
  EXPECT_EQ(lsCorneredAt(findFinderLs(picture, 0, 0, 299, 299, 16, 1), outline[3], 4.0f), 1);
}

// Whether some outline has its L corner within `tolerance` of `corner` and one arm's end within
// it of `end`.
bool lEndsAt(const std::vector<TRoughOutline>& outlines, Point corner, Point end, float tolerance) {
  const auto near = [tolerance](Internal::TOutlinePoint p, Point q) {
    return std::hypot(p.x - q.x, p.y - q.y) <= tolerance;
  };
  for (const TRoughOutline& outline : outlines) {
    if (near(outline[1], corner) && (near(outline[0], end) || near(outline[2], end))) {
      return true;
    }
  }
  return false;
}

TEST(FindFinderLs, AnArmRunningOnPastTheSymbolIsCutWhereTheSymbolEnds) {
  // Dark joined to the top end of the solid edge, beyond a module of quiet zone: a label's edge
  // a module wide running on along the arm, and the shadow between two cases running out of
  // the picture. Each makes one shape with the symbol whose L arm runs on past it.
  constexpr int kScale = 8;
  for (const bool shadow : {false, true}) {
    SCOPED_TRACE(shadow ? "shadow out of the picture" : "label edge");
    Common::TBitMatrix picture(300, 300);
    const Quadrilateral outline = test::drawDataMatrix(
        picture, test::buildDataMatrixForText(14, 14, "arm"), kScale, 0.0f, 150.0f, 170.0f, 1);
    const int left = static_cast<int>(std::lround(outline[0].x));
    const int top = static_cast<int>(std::lround(outline[0].y));
    if (shadow) {
      picture.setRegion(0, top - 60, left + kScale, 60);
    } else {
      picture.setRegion(left, top - 80, kScale, 80);
    }
    EXPECT_TRUE(lEndsAt(findFinderLs(picture, 0, 0, 299, 299, 16, 0, {}, true), outline[3],
                        outline[0], static_cast<float>(kScale)));
  }
}

TEST(FindFinderLs, NoLInBlotsLettersOrAnEmptyWindow) {
  Common::TBitMatrix picture(200, 200);
  // A solid square, an L-shaped letter with no timing beside it, and a window of nothing.
  picture.setRegion(20, 20, 60, 60);
  picture.setRegion(120, 20, 8, 60);
  picture.setRegion(120, 72, 50, 8);
  EXPECT_TRUE(findFinderLs(picture, 0, 0, 199, 199, 16).empty());
  EXPECT_TRUE(findFinderLs(Common::TBitMatrix(100, 100), 0, 0, 99, 99, 16).empty());
  // Windows cut to the picture, or too small, hold nothing.
  EXPECT_TRUE(findFinderLs(picture, 190, 190, 400, 400, 16).empty());
  EXPECT_TRUE(findFinderLs(picture, 10, 10, 12, 12, 16).empty());
}

}  // namespace
}  // namespace tavoli::Datamatrix::Photo
