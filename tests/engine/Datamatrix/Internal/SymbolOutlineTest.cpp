#include "engine/Datamatrix/Internal/SymbolOutline.h"

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "tests/support/DataMatrixSymbols.h"
#include "tests/support/ModuleRendering.h"

namespace tavoli::Datamatrix::Internal {
namespace {

TEST(OutlinedGrids, FitsTheEdgesAndReadsTheSizeFromRoughCorners) {
  struct Case {
    int rows;
    int columns;
    float scale;
    float degrees;
  };

  for (const Case& c :
       {Case{20, 20, 6.0f, 30.0f}, Case{20, 20, 5.0f, -12.0f}, Case{12, 36, 5.0f, 20.0f},
        Case{32, 32, 4.0f, 45.0f}, Case{10, 10, 3.0f, 3.0f}}) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " at " +
                 std::to_string(c.degrees));
    const Common::TBitMatrix modules = test::buildDataMatrixForText(c.rows, c.columns, "outline");
    const Common::TBitMatrix picture = test::renderRotated(modules, c.scale, c.degrees, 320, 320);
    // Where module coordinates (x, y) land in the picture (the renderer's own geometry).
    const double radians = static_cast<double>(c.degrees) * 3.14159265358979323846 / 180.0;
    const auto at = [&](double x, double y) {
      const double dx = (x - c.columns / 2.0) * static_cast<double>(c.scale);
      const double dy = (y - c.rows / 2.0) * static_cast<double>(c.scale);
      return TOutlinePoint{
          static_cast<float>(160.0 + std::cos(radians) * dx - std::sin(radians) * dy),
          static_cast<float>(160.0 + std::sin(radians) * dx + std::cos(radians) * dy)};
    };
    const TOutlineCorners truth{at(0, 0), at(0, c.rows), at(c.columns, c.rows), at(c.columns, 0)};
    // Rough corners around the symbol as a corner search gives them: a pixel or two inside, the
    // top-right one (a light module) a whole module in. Which corner comes first, and which
    // way round, is for the fit to find out.
    const std::array<TOutlinePoint, 4> rough{at(c.columns - 0.4, c.rows - 0.2),
                                             at(c.columns - 1.0, 1.0), at(0.3, 0.3),
                                             at(0.3, c.rows - 0.4)};

    const std::vector<TOutlinedGrid> grids = outlinedGrids(picture, rough, 3);
    ASSERT_FALSE(grids.empty());
    EXPECT_TRUE(grids[0].bits.Equals(modules)) << grids[0].bits.ToString();
    const auto near = [](TOutlinePoint found, TOutlinePoint expected) {
      EXPECT_NEAR(found.x, expected.x, 1.5f);
      EXPECT_NEAR(found.y, expected.y, 1.5f);
    };
    near(grids[0].corners.topLeft, truth.topLeft);
    near(grids[0].corners.bottomLeft, truth.bottomLeft);
    near(grids[0].corners.bottomRight, truth.bottomRight);
    near(grids[0].corners.topRight, truth.topRight);
  }
}

TEST(OutlinedGrids, FromInsideKeepsClearOfDarkLinesANarrowQuietZoneAway) {
  // A 16-module symbol at 6 pixels, upright in the middle: the timing edges (top and right) have
  // a dark rule half a module beyond them, as a label's edge next to a narrow quiet zone.
  const Common::TBitMatrix modules = test::buildDataMatrixForText(16, 16, "inside");
  Common::TBitMatrix picture = test::renderRotated(modules, 6.0f, 0.0f, 320, 320);
  picture.setRegion(211, 60, 3, 200);
  picture.setRegion(60, 106, 200, 3);
  // The rough corners of a solid L: on the symbol's own, in order around it.
  const std::array<TOutlinePoint, 4> rough{{{113, 113}, {207, 113}, {207, 207}, {113, 207}}};
  const std::vector<TOutlinedGrid> fromInside =
      outlinedGrids(picture, rough, 3, TEdgeSearch::FromInside);
  ASSERT_FALSE(fromInside.empty());
  EXPECT_TRUE(fromInside[0].bits.Equals(modules)) << fromInside[0].bits.ToString();
  // Walking in from outside meets the rules first.
  const std::vector<TOutlinedGrid> fromOutside = outlinedGrids(picture, rough, 3);
  EXPECT_TRUE(fromOutside.empty() || !fromOutside[0].bits.Equals(modules));
}

TEST(OutlinedGrids, ModulesSquashedTwoToOneByASlant) {
  // Seen at a strong slant, a square symbol's modules are twice as tall as they are wide.
  const Common::TBitMatrix modules = test::buildDataMatrixForText(14, 14, "slant");
  const Common::TBitMatrix upright = test::renderRotated(modules, 8.0f, 0.0f, 320, 320);
  Common::TBitMatrix picture(160, 320);
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (upright.getBit(2 * x, y)) {
        picture.setBit(x, y, true);
      }
    }
  }
  // The symbol spans 104 … 216 upright, 52 … 108 across once squashed.
  const std::array<TOutlinePoint, 4> rough{{{53, 105}, {107, 105}, {107, 215}, {53, 215}}};
  const std::vector<TOutlinedGrid> grids = outlinedGrids(picture, rough, 3);
  ASSERT_FALSE(grids.empty());
  EXPECT_TRUE(grids[0].bits.Equals(modules)) << grids[0].bits.ToString();
}

TEST(OutlinedGrids, NothingWhereNoEdgeCanBeFitted) {
  const std::array<TOutlinePoint, 4> corners{{{40, 40}, {120, 40}, {120, 120}, {40, 120}}};
  EXPECT_TRUE(outlinedGrids(Common::TBitMatrix(160, 160), corners, 3).empty());
  // Degenerate corners: all in one point.
  const std::array<TOutlinePoint, 4> point{{{50, 50}, {50, 50}, {50, 50}, {50, 50}}};
  Common::TBitMatrix dark(100, 100);
  dark.setRegion(20, 20, 60, 60);
  EXPECT_TRUE(outlinedGrids(dark, point, 3).empty());
  // Edges just long enough to be tried, too short to hold an 8-module side at the smallest
  // module: the module estimate must still stay in range.
  const std::array<TOutlinePoint, 4> tiny{{{20, 20}, {29, 20}, {29, 29}, {20, 29}}};
  EXPECT_TRUE(outlinedGrids(dark, tiny, 3).empty());
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
