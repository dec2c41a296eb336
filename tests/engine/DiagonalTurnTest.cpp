#include "engine/DiagonalTurn.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RGBLuminanceSource.h"

namespace tavoli {
namespace {

TEST(TDiagonalTurn, CanvasHoldsTheWholeTurnedPicture) {
  struct Case {
    int width;
    int height;
    int side;
  };

  // ⌈(w + h) / √2⌉
  for (const Case& c : {Case{1, 1, 2}, Case{10, 10, 15}, Case{64, 16, 57}, Case{640, 480, 792},
                        Case{0, 50, 0}, Case{32767, 32767, 46340}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const TDiagonalTurn turn(c.width, c.height);
    EXPECT_EQ(turn.side(), c.side);
    EXPECT_EQ(turn.pixels(), std::int64_t{c.side} * c.side);
  }
}

TEST(TDiagonalTurn, TurnsCounterClockwiseAndMapsBack) {
  // One dark pixel right of the centre of a 41 × 21 picture, one below it.
  constexpr int kWidth = 41;
  constexpr int kHeight = 21;
  std::vector<std::uint8_t> picture(kWidth * kHeight, 200);
  picture[10 * kWidth + 30] = 0;  // (30, 10): 10 right of the centre (20, 10)
  picture[18 * kWidth + 20] = 0;  // (20, 18): 8 below it
  const TDiagonalTurn turn(kWidth, kHeight);
  std::vector<std::uint8_t> turned(static_cast<std::size_t>(turn.pixels()));
  turn.turn(picture.data(), turned.data(), 255);

  const int side = turn.side();
  const float centre = (static_cast<float>(side) - 1.0f) / 2.0f;
  // The darkest canvas pixel near where each dark pixel should land, found by brute force.
  const auto darkestNear = [&](float x, float y) {
    int bestX = 0;
    int bestY = 0;
    int best = 256;
    for (int yy = 0; yy < side; ++yy) {
      for (int xx = 0; xx < side; ++xx) {
        const float dx = static_cast<float>(xx) - x;
        const float dy = static_cast<float>(yy) - y;
        const int value = turned[static_cast<std::size_t>(yy * side + xx)];
        if (dx * dx + dy * dy <= 4.0f && value < best) {
          best = value;
          bestX = xx;
          bestY = yy;
        }
      }
    }
    EXPECT_LT(best, 150);
    return TDiagonalTurn::TPoint{static_cast<float>(bestX), static_cast<float>(bestY)};
  };
  // Counter-clockwise on the screen: right of the centre goes up and right, below goes down
  // and right, each at 45 degrees.
  const float r = 10.0f / 1.41421356f;
  const float b = 8.0f / 1.41421356f;
  const TDiagonalTurn::TPoint right = darkestNear(centre + r, centre - r);
  const TDiagonalTurn::TPoint below = darkestNear(centre + b, centre + b);
  const TDiagonalTurn::TPoint rightBack = turn.toOriginal(right.x, right.y);
  const TDiagonalTurn::TPoint belowBack = turn.toOriginal(below.x, below.y);
  EXPECT_NEAR(rightBack.x, 30.0f, 1.0f);
  EXPECT_NEAR(rightBack.y, 10.0f, 1.0f);
  EXPECT_NEAR(belowBack.x, 20.0f, 1.0f);
  EXPECT_NEAR(belowBack.y, 18.0f, 1.0f);
  // The canvas corners lie outside the picture.
  EXPECT_EQ(turned.front(), 255);
  EXPECT_EQ(turned.back(), 255);
}

TEST(TDiagonalTurn, ArrayBackedSourcesTurnAndInvertedViewsFollow) {
  std::vector<std::uint8_t> values(30 * 20);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<std::uint8_t>(i * 7);
  }
  const auto source = std::make_shared<TRGBLuminanceSource>(values, 30, 20, TBitmapFormat::Gray8);
  const TLuminanceSourcePtr turned = source->rotateCounterClockwise45();
  ASSERT_EQ(turned->Width(), TDiagonalTurn(30, 20).side());
  ASSERT_EQ(turned->Height(), turned->Width());
  const TLuminanceSourcePtr invertedTurned = source->invert()->rotateCounterClockwise45();
  const auto plain = turned->Matrix();
  const auto inverted = invertedTurned->Matrix();
  ASSERT_EQ(plain.size(), inverted.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(inverted[i], 255 - plain[i]) << i;
  }
}

}  // namespace
}  // namespace tavoli
