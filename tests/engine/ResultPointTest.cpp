/*
 * Checks TResultPoint's text, equality and hash, and the two geometric helpers that work on
 * points. The text is kept after its first use, so a test that needs another text makes a new
 * point. The hash is 31 · hash(x) + hash(y) in 32-bit arithmetic, and its exact values are fixed
 * here.
 */
#include <array>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli {
namespace {

TEST(TResultPoint, TextIsBuiltOnceAndKept) {
  TResultPoint point(1.5f, 2.0f);
  EXPECT_EQ(point.ToString(), "(1.5),(2)");
  // The coordinate changes, but the text made by the first ToString call stays.
  point.setX(3.0f);
  EXPECT_EQ(point.ToString(), "(1.5),(2)");
  EXPECT_EQ(TResultPoint(-0.25f, 1e10f).ToString(), "(-0.25),(1e+10)");
}

// Equal coordinates must give equal hashes; the unequal point differs in y alone, so comparing
// only x would fail.
TEST(TResultPoint, EqualPointsHashAlike) {
  const TResultPoint a(12.5f, -3.0f);
  const TResultPoint b(12.5f, -3.0f);
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_FALSE(a.Equals(std::make_shared<TResultPoint>(12.5f, -2.0f).get()));
  EXPECT_EQ(TResultPoint(0.0f, 0.0f).GetHashCode(), 0);
}

TEST(TResultPoint, HashReadsFloatBytesBigEndianAndWraps) {
  // 1.0f is 0x3F800000; its little-endian bytes 00 00 80 3F read big-endian give 0x0000803F.
  EXPECT_EQ(TResultPoint(0.0f, 1.0f).GetHashCode(), 0x803F);
  // 31 × 0x0000803F + 0x0000803F, and a value whose product wraps past 2^32.
  EXPECT_EQ(TResultPoint(1.0f, 1.0f).GetHashCode(), 32 * 0x803F);
  // -1.0f = 0xBF800000 → bytes 00 00 80 BF → 0x000080BF; NaN payloads reach the top byte.
  const auto big = std::bit_cast<float>(std::uint32_t{0x000000FF});  // bytes FF 00 00 00
  // 31 · 0xFF000000 keeps only its low 32 bits, 0xE1000000, which is negative as a signed value.
  // The unsigned product makes the wrap well defined.
  EXPECT_EQ(TResultPoint(big, 0.0f).GetHashCode(), static_cast<std::int32_t>(31u * 0xFF000000u));
}

// A null pointer compares as unequal, but a point of another class is an error and throws.
TEST(TResultPoint, EqualsRejectsForeignPointKinds) {
  class TOtherPoint final : public IResultPoint {
   public:
    void setX(float) override {}

    void setY(float) override {}

    float x() const noexcept override { return 0; }

    float y() const noexcept override { return 0; }

    bool Equals(const IResultPoint*) const override { return false; }

    std::int32_t GetHashCode() const override { return 0; }

    std::string ToString() const override { return {}; }
  };

  const TOtherPoint other;
  EXPECT_THROW((void)TResultPoint().Equals(&other), EInvalidCastException);
}

// The corner is the end shared by the two sides of length 10, opposite the longest side of about
// 14.1. The order of the outer two depends on the turning direction: in each expected result (x2 −
// x1)(y0 − y1) − (y2 − y1)(x0 − x1) is 100, so the mirrored case starts with (-10, 0).
TEST(TResultPointHelpers, OrderBestPatternsPutsTheCornerInTheMiddle) {
  struct Case {
    std::string_view name;
    std::array<std::array<float, 2>, 3> in;
    std::array<std::array<float, 2>, 3> out;
  };

  const Case cases[] = {
      {"corner first", {{{0, 0}, {10, 0}, {0, 10}}}, {{{0, 10}, {0, 0}, {10, 0}}}},
      {"corner second", {{{10, 0}, {0, 0}, {0, 10}}}, {{{0, 10}, {0, 0}, {10, 0}}}},
      {"corner last", {{{10, 0}, {0, 10}, {0, 0}}}, {{{0, 10}, {0, 0}, {10, 0}}}},
      {"mirrored", {{{0, 0}, {-10, 0}, {0, 10}}}, {{{-10, 0}, {0, 0}, {0, 10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<IResultPointPtr, 3> points;
    for (std::size_t i = 0; i < 3; ++i) {
      points[i] = TResultPointHelpers::CreateResultPoint(c.in[i][0], c.in[i][1]);
    }
    TResultPointHelpers::orderBestPatterns(points);
    for (std::size_t i = 0; i < 3; ++i) {
      // Exact comparison works because the points are only reordered, never recalculated.
      EXPECT_EQ(points[i]->x(), c.out[i][0]) << i;
      EXPECT_EQ(points[i]->y(), c.out[i][1]) << i;
    }
  }
}

TEST(TResultPointHelpers, DistanceIsEuclidean) {
  EXPECT_FLOAT_EQ(TResultPointHelpers::distance(TResultPoint(0, 0), TResultPoint(3, 4)), 5.0f);
}

}  // namespace
}  // namespace tavoli
