/*
 * Draws bars at known angles and widths into bit matrices and checks that the region finder
 * returns them with the right direction and place, while noise, a single edge, blobs and a tiny
 * blank matrix give nothing. barsAt turns each pixel into a distance along the bars' normal and
 * one across it, so one run pattern serves for each angle.
 */
#include "engine/OneD/BarRegions.h"

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/Scan/Outline.h"

namespace tavoli::OneD {
namespace {

// A 320 × 240 matrix holding, inside a 160 × 100 rectangle about its centre turned with the
// bars, bars of 1 to 3 modules of `module` pixels whose normal points `degrees` from the x axis.
Common::TBitMatrix barsAt(double degrees, double module) {
  Common::TBitMatrix matrix(320, 240);
  const double radians = degrees * std::numbers::pi / 180.0;
  const double nx = std::cos(radians);
  const double ny = std::sin(radians);
  // Run widths in modules, repeating: bar, space, bar, space...
  const std::string runs = "1213112231";
  std::string modules;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    modules.append(static_cast<std::size_t>(runs[i] - '0'), i % 2 == 0 ? '1' : '0');
  }
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      const double dx = x - 160.0;
      const double dy = y - 120.0;
      const double along = dx * nx + dy * ny;
      const double across = -dx * ny + dy * nx;
      if (std::fabs(along) > 80.0 || std::fabs(across) > 50.0) {
        continue;
      }
      // along is at least -80 here, so the value is not negative when it is cast. At the centre
      // with module 3, 80 / 3 gives 26, and 26 % 17 is 9, which is a bar. The ten runs end on a
      // space, so each repeat starts with a fresh bar.
      const auto index =
          static_cast<std::size_t>(std::floor((along + 80.0) / module)) % modules.size();
      if (modules[index] == '1') {
        matrix.setBit(x, y, true);
      }
    }
  }
  return matrix;
}

TEST(BarRegions, FindsBarsAndTheirWayAtAnyAngle) {
  for (const double degrees : {0.0, 22.0, 45.0, 90.0, 118.0, 160.0}) {
    for (const double module : {1.5, 3.0, 7.0}) {
      SCOPED_TRACE(std::to_string(degrees) + " degrees, module " + std::to_string(module));
      const std::vector<TBarRegion> regions = findBarRegions(barsAt(degrees, module));
      // An empty result ends the test here, before front() is called on it.
      ASSERT_FALSE(regions.empty());
      const TBarRegion& largest = regions.front();
      EXPECT_LE(wayDifference(largest.degrees, degrees), 6.0);
      const Point centre = Scan::outlineCentre(largest.outline);
      EXPECT_NEAR(centre.x, 160.0f, 40.0f);
      EXPECT_NEAR(centre.y, 120.0f, 40.0f);
    }
  }
}

TEST(BarRegions, NoiseEdgesAndBlocksAreNoBars) {
  std::mt19937 random(5);
  Common::TBitMatrix noise(320, 240);
  Common::TBitMatrix edge(320, 240);
  Common::TBitMatrix blocks(320, 240);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      if ((random() & 1u) != 0) {
        noise.setBit(x, y, true);
      }
      // One slanted step: bits are set from x = 151 in the top row and from x = 72 in the bottom
      // one, so each row changes only once.
      if (x + y / 3 > 150) {
        edge.setBit(x, y, true);
      }
      // Letter-sized blobs: changes every way alike.
      if (((x / 5) * 7 + (y / 5) * 13) % 3 == 0) {
        blocks.setBit(x, y, true);
      }
    }
  }
  EXPECT_TRUE(findBarRegions(noise).empty());
  EXPECT_TRUE(findBarRegions(edge).empty());
  EXPECT_TRUE(findBarRegions(blocks).empty());
  EXPECT_TRUE(findBarRegions(Common::TBitMatrix(15, 15)).empty());
}

}  // namespace
}  // namespace tavoli::OneD
