#include "engine/Common/Detector/WhiteRectangleDetector.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::Common::Detector {
namespace {

using Corners = std::vector<std::array<float, 2>>;

Corners coordinates(const std::vector<IResultPointPtr>& points) {
  Corners result;
  for (const IResultPointPtr& point : points) {
    result.push_back({point->x(), point->y()});
  }
  return result;
}

TEST(TWhiteRectangleDetector, NeedsRoomForTheStartingBox) {
  struct Case {
    int width;
    int height;
    bool made;
  };

  constexpr Case cases[] = {{10, 40, false}, {40, 10, false}, {11, 11, true}, {100, 11, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const TBitMatrix image(c.width, c.height);
    EXPECT_EQ(TWhiteRectangleDetector::New(&image).has_value(), c.made);
  }
  EXPECT_FALSE(TWhiteRectangleDetector::New(nullptr).has_value());
  const TBitMatrix image(50, 50);
  EXPECT_TRUE(TWhiteRectangleDetector::New(&image, 10, 5, 5).has_value());
  EXPECT_FALSE(TWhiteRectangleDetector::New(&image, 10, 4, 25).has_value());
  EXPECT_FALSE(TWhiteRectangleDetector::New(&image, 10, 45, 25).has_value());
}

TEST(TWhiteRectangleDetector, FindsTheCornersOfASquareAndMovesThemInwards) {
  TBitMatrix image(100, 100);
  image.setRegion(40, 40, 20, 20);
  const auto detector = TWhiteRectangleDetector::New(&image);
  ASSERT_TRUE(detector.has_value());
  // Corners (40, 40), (40, 59), (59, 40), (59, 59), each one pixel further in; the
  // bottom-right corner lies in the right half.
  EXPECT_EQ(coordinates(detector->detect()), (Corners{{41, 41}, {41, 58}, {58, 41}, {58, 58}}));
}

TEST(TWhiteRectangleDetector, GrowsEachSideToItsOwnEdge) {
  // A rectangle reaching further right and down than left and up from the starting box.
  TBitMatrix image(120, 100);
  image.setRegion(50, 20, 40, 50);
  const auto detector = TWhiteRectangleDetector::New(&image);
  ASSERT_TRUE(detector.has_value());
  EXPECT_EQ(coordinates(detector->detect()), (Corners{{51, 21}, {51, 68}, {88, 21}, {88, 68}}));
}

TEST(TWhiteRectangleDetector, MovesCornersTheOtherWayLeftOfTheCentre) {
  // A diamond |x − 30| + |y − 50| <= 15 in a 100 × 100 picture: every corner search ends on a
  // tip, (15, 50) for the left ones and (45, 50) for the right ones, and since 45 lies in the
  // left half the other row of the adjustment applies.
  TBitMatrix image(100, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (std::abs(x - 30) + std::abs(y - 50) <= 15) {
        image.setBit(x, y, true);
      }
    }
  }
  const auto detector = TWhiteRectangleDetector::New(&image, 10, 30, 50);
  ASSERT_TRUE(detector.has_value());
  EXPECT_EQ(coordinates(detector->detect()), (Corners{{14, 51}, {16, 51}, {44, 49}, {46, 49}}));
}

TEST(TWhiteRectangleDetector, GrowsOnlyWithinItsSearchBox) {
  // A square across a word boundary of the rows (columns 60 … 71), and a rule along the whole
  // bottom of the picture that an unbounded box would meet and follow to the edge.
  TBitMatrix image(160, 100);
  image.setRegion(60, 40, 12, 12);
  const auto whole = TWhiteRectangleDetector::New(&image, 4, 66, 46);
  ASSERT_TRUE(whole.has_value());
  const Corners square = coordinates(whole->detect());
  ASSERT_EQ(square.size(), 4u);

  using TSearchBox = TWhiteRectangleDetector::TSearchBox;
  // Room for the square and its light surround: the same corners.
  const auto roomy = TWhiteRectangleDetector::New(&image, 4, 66, 46, TSearchBox{40, 20, 95, 75});
  ASSERT_TRUE(roomy.has_value());
  EXPECT_EQ(coordinates(roomy->detect()), square);
  // A box whose side lies on the square's last column: the side cannot get past the dark.
  const auto tight = TWhiteRectangleDetector::New(&image, 4, 66, 46, TSearchBox{40, 20, 71, 75});
  ASSERT_TRUE(tight.has_value());
  EXPECT_TRUE(tight->detect().empty());
  // A search box that does not hold the starting box makes no detector.
  EXPECT_FALSE(
      TWhiteRectangleDetector::New(&image, 10, 66, 46, TSearchBox{64, 20, 95, 75}).has_value());

  image.setRegion(0, 90, 160, 2);
  const auto ruled = TWhiteRectangleDetector::New(&image, 10, 66, 80, TSearchBox{20, 20, 120, 99});
  ASSERT_TRUE(ruled.has_value());
  EXPECT_TRUE(ruled->detect().empty());
}

TEST(TWhiteRectangleDetector, FindsNothingWhenTheBoxReachesAnEdge) {
  struct Case {
    std::string name;
    int left;
    int top;
    int width;
    int height;
  };

  const Case cases[] = {
      {"all white", 0, 0, 0, 0},
      {"touching the left edge", 0, 30, 60, 40},
      {"touching the bottom edge", 30, 30, 40, 70},
      {"wider than the picture", 0, 45, 100, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitMatrix image(100, 100);
    if (c.width > 0) {
      image.setRegion(c.left, c.top, c.width, c.height);
    }
    const auto detector = TWhiteRectangleDetector::New(&image);
    ASSERT_TRUE(detector.has_value());
    EXPECT_TRUE(detector->detect().empty());
  }
}

}  // namespace
}  // namespace tavoli::Common::Detector
