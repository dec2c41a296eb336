/*
 * Checks the turning of grey pictures at three levels: the size of the canvas, the placement of
 * single pixels, and the turn as luminance sources offer it. The first test needs only the
 * constructor, which fixes width, height and pixel count from the picture's size and the angle.
 * The second allocates a canvas of that many bytes, lets the turn fill it, finds two marks again
 * and maps them back with the inverse. The last compares a source's turned matrix with that of its
 * inverted view.
 */
#include "engine/PictureTurn.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RGBLuminanceSource.h"

namespace tavoli {
namespace {

// 10 × 10 at 45° needs 20 · 0.7071 = 14.14, hence 15. In doubles cos 90° is about 6e-17 rather
// than 0, so the exact 480 × 640 also demands that this residue does not round up to an extra
// pixel. An empty side empties the whole canvas, although the formula alone would give 0 × 50 some
// size.
TEST(TPictureTurn, CanvasHoldsTheWholeTurnedPicture) {
  struct Case {
    int width;
    int height;
    double degrees;
    int turnedWidth;
    int turnedHeight;
  };

  // ⌈w·|cos| + h·|sin|⌉ × ⌈w·|sin| + h·|cos|⌉
  for (const Case& c : {Case{1, 1, 45.0, 2, 2}, Case{10, 10, 45.0, 15, 15},
                        Case{64, 16, 45.0, 57, 57}, Case{640, 480, 45.0, 792, 792},
                        Case{640, 480, 22.5, 775, 689}, Case{640, 480, 90.0, 480, 640},
                        Case{0, 50, 45.0, 0, 0}, Case{32767, 32767, 45.0, 46340, 46340}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " +
                 std::to_string(c.degrees));
    const TPictureTurn turn(c.width, c.height, c.degrees);
    EXPECT_EQ(turn.width(), c.turnedWidth);
    EXPECT_EQ(turn.height(), c.turnedHeight);
    // One factor is widened first, so the product is formed in 64 bits; 46340 × 46340 = 2147395600
    // is already close to the 32-bit limit.
    EXPECT_EQ(turn.pixels(), std::int64_t{c.turnedWidth} * c.turnedHeight);
  }
}

TEST(TPictureTurn, TurnsCounterClockwiseAndMapsBack) {
  // One dark pixel right of the centre (20, 10) of a 41 × 21 picture, one below it.
  constexpr int kWidth = 41;
  // Both sides are odd, so the centre falls on a pixel and the expected offsets are whole numbers.
  constexpr int kHeight = 21;
  std::vector<std::uint8_t> picture(kWidth * kHeight, 200);
  picture[10 * kWidth + 30] = 0;  // (30, 10): 10 right of the centre
  picture[18 * kWidth + 20] = 0;  // (20, 18): 8 below it
  for (const double degrees : {45.0, 22.5, 67.5}) {
    SCOPED_TRACE(degrees);
    const TPictureTurn turn(kWidth, kHeight, degrees);
    std::vector<std::uint8_t> turned(static_cast<std::size_t>(turn.pixels()));
    // The caller owns the canvas and sizes it from pixels(); 255 is the fill for canvas pixels the
    // picture does not reach, checked at the corners below.
    turn.turn(picture.data(), turned.data(), 255);

    const float centreX = (static_cast<float>(turn.width()) - 1.0f) / 2.0f;
    const float centreY = (static_cast<float>(turn.height()) - 1.0f) / 2.0f;
    // The darkest canvas pixel within two pixels of where a dark pixel should land.
    const auto darkestNear = [&](float x, float y) {
      int bestX = 0;
      int bestY = 0;
      // Above every byte value, so the first pixel within reach is taken; if none is within reach,
      // 256 stays and the check below fails.
      int best = 256;
      for (int yy = 0; yy < turn.height(); ++yy) {
        for (int xx = 0; xx < turn.width(); ++xx) {
          const float dx = static_cast<float>(xx) - x;
          const float dy = static_cast<float>(yy) - y;
          const int value = turned[static_cast<std::size_t>(yy * turn.width() + xx)];
          if (dx * dx + dy * dy <= 4.0f && value < best) {
            best = value;
            bestX = xx;
            bestY = yy;
          }
        }
      }
      // The mark may come out blended with the 200 around it, so a clear drop is required rather
      // than 0.
      EXPECT_LT(best, 170);
      return TPictureTurn::TPoint{static_cast<float>(bestX), static_cast<float>(bestY)};
    };
    // Counter-clockwise on the screen: right of the centre goes up and right, below goes down
    // and right.
    const auto c = static_cast<float>(std::cos(degrees * 3.14159265358979323846 / 180.0));
    const auto s = static_cast<float>(std::sin(degrees * 3.14159265358979323846 / 180.0));
    // Rows grow downwards, so going up means subtracting: at 45° the mark lands about 7.07 right
    // of and 7.07 above the centre.
    const TPictureTurn::TPoint right = darkestNear(centreX + 10.0f * c, centreY - 10.0f * s);
    const TPictureTurn::TPoint below = darkestNear(centreX + 8.0f * s, centreY + 8.0f * c);
    const TPictureTurn::TPoint rightBack = turn.toOriginal(right.x, right.y);
    const TPictureTurn::TPoint belowBack = turn.toOriginal(below.x, below.y);
    // darkestNear returns whole pixels, so the way back can only be exact to about a pixel.
    EXPECT_NEAR(rightBack.x, 30.0f, 1.0f);
    EXPECT_NEAR(rightBack.y, 10.0f, 1.0f);
    EXPECT_NEAR(belowBack.x, 20.0f, 1.0f);
    EXPECT_NEAR(belowBack.y, 18.0f, 1.0f);
    // The canvas corners lie outside the picture.
    EXPECT_EQ(turned.front(), 255);
    EXPECT_EQ(turned.back(), 255);
  }
}

TEST(TPictureTurn, ArrayBackedSourcesTurnBy45AndInvertedViewsFollow) {
  std::vector<std::uint8_t> values(30 * 20);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The cast wraps modulo 256, for example i = 37 gives 259 and so 3, which spreads the values
    // over the full byte range.
    values[i] = static_cast<std::uint8_t>(i * 7);
  }
  const auto source = std::make_shared<TRGBLuminanceSource>(values, 30, 20, TBitmapFormat::Gray8);
  const TLuminanceSourcePtr turned = source->rotateCounterClockwise45();
  ASSERT_EQ(turned->Width(), TPictureTurn(30, 20, 45.0).width());
  // At 45° both sides are (30 + 20) · 0.7071 = 35.36, rounded up to 36, so the canvas is square.
  ASSERT_EQ(turned->Height(), turned->Width());
  const TLuminanceSourcePtr invertedTurned = source->invert()->rotateCounterClockwise45();
  const auto plain = turned->Matrix();
  const auto inverted = invertedTurned->Matrix();
  ASSERT_EQ(plain.size(), inverted.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // This covers the corners too: the fill outside the picture has to be inverted along with the
    // picture, and blending must round the same way in both views.
    ASSERT_EQ(inverted[i], 255 - plain[i]) << i;
  }
}

}  // namespace
}  // namespace tavoli
