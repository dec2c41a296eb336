#include "engine/Scan/Outline.h"

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Scan/ReadAreas.h"

namespace tavoli::Scan {
namespace {

Quadrilateral box(float left, float top, float right, float bottom) {
  return {Point{left, top}, Point{right, top}, Point{right, bottom}, Point{left, bottom}};
}

// The same box as its symbol would give it upside down: first corner bottom-right.
Quadrilateral upsideDown(const Quadrilateral& q) {
  return {q[2], q[3], q[0], q[1]};
}

TEST(OutlineTest, OrientationIsTheTopEdgesAngleClockwise) {
  struct Case {
    Quadrilateral outline;
    int degrees;
  };

  const Case cases[] = {
      {box(0, 0, 10, 10), 0},
      {upsideDown(box(0, 0, 10, 10)), 180},
      {{Point{10, 0}, Point{10, 10}, Point{0, 10}, Point{0, 0}}, 90},
      {{Point{0, 10}, Point{0, 0}, Point{10, 0}, Point{10, 10}}, 270},
      {{Point{0, 0}, Point{10, 10}, Point{0, 20}, Point{-10, 10}}, 45},
      {{Point{3, 3}, Point{3, 3}, Point{3, 3}, Point{3, 3}}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outlineOrientation(c.outline), c.degrees);
  }
}

TEST(OutlineTest, GrowsAlongTheSymbolsOwnAxes) {
  // A linear symbol read on one row: a flat outline grows above and below, not only sideways.
  const Quadrilateral flat = box(100, 50, 300, 50);
  const Quadrilateral grown = grownOutline(flat, 1.0f, 10.0f);
  EXPECT_TRUE(insideOutline(grown, 200, 58));
  EXPECT_TRUE(insideOutline(grown, 200, 42));
  EXPECT_FALSE(insideOutline(grown, 200, 62));
  EXPECT_TRUE(insideOutline(grown, 100.5f, 50));
  EXPECT_FALSE(insideOutline(grown, 97, 50));
  // Upside down, the same area.
  const Quadrilateral grownTurned = grownOutline(upsideDown(flat), 1.0f, 10.0f);
  EXPECT_TRUE(insideOutline(grownTurned, 200, 58));
  EXPECT_TRUE(insideOutline(grownTurned, 200, 42));
}

TEST(OutlineTest, SameSpotTellsRepeatsFromNeighbours) {
  const Quadrilateral qr = box(100, 100, 200, 200);
  EXPECT_TRUE(sameSpot(qr, box(102, 99, 201, 203)));
  // Touching quiet zones: the neighbour's outline starts a few modules away.
  EXPECT_FALSE(sameSpot(qr, box(216, 100, 316, 200)));
  // Two rows of one linear symbol, read in two passes.
  EXPECT_TRUE(sameSpot(box(50, 300, 350, 300), box(52, 312, 351, 320)));
  // Two stacked labels with the same text.
  EXPECT_FALSE(sameSpot(box(50, 300, 350, 340), box(50, 400, 350, 440)));
}

TEST(ReadAreasTest, RowSpansCoverWhatLiesInsideClipped) {
  TReadAreas areas;
  EXPECT_TRUE(areas.empty());
  areas.add(box(10, 10, 20, 20));
  areas.add(box(-5, 15, 4.2f, 30));
  areas.add({Point{1, 1}, Point{NAN, 1}, Point{2, 2}, Point{1, 2}});  // ignored
  EXPECT_EQ(areas.areas().size(), 2u);
  std::vector<std::pair<int, int>> spans;
  areas.rowSpans(12, 100, spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], std::make_pair(10, 19));
  areas.rowSpans(16, 100, spans);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1], std::make_pair(0, 3));
  areas.rowSpans(40, 100, spans);
  EXPECT_TRUE(spans.empty());
  areas.rowSpans(12, 15, spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], std::make_pair(10, 14));
  EXPECT_TRUE(areas.contains(15, 15));
  EXPECT_FALSE(areas.contains(25, 15));
}

TEST(ReadAreasTest, MarginsReachAcrossTheBars) {
  TReadAreas areas;
  areas.add(box(100, 50, 300, 60), 0.0f, 8.0f);
  EXPECT_TRUE(areas.contains(200, 45));
  EXPECT_TRUE(areas.contains(200, 67));
  EXPECT_FALSE(areas.contains(200, 70));
  EXPECT_FALSE(areas.contains(99, 55));
}

}  // namespace
}  // namespace tavoli::Scan
