/*
 * Checks a view that reads each grey value v of another luminance source as 255 - v, whether by
 * row, as a whole matrix, or through a crop or rotation. Tiny pictures give exact expected bytes,
 * and a larger one is read from two threads at once to check that they share one matrix.
 */
#include "engine/InvertedLuminanceSource.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/RGBLuminanceSource.h"
#include "tests/support/ExpectThrow.h"
#include "tests/support/LuminanceBytes.h"

namespace tavoli {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::matrixOf;

TLuminanceSourcePtr graySource(const Bytes& values, int width, int height) {
  return std::make_shared<TRGBLuminanceSource>(values, width, height, TBitmapFormat::Gray8);
}

TEST(TInvertedLuminanceSource, RowsAndMatrixReadInverted) {
  const auto inverted = std::make_shared<TInvertedLuminanceSource>(graySource({0, 100, 255}, 3, 1));
  // One byte longer than the picture is wide, so a write past the third pixel would show.
  Bytes row = {7, 7, 7, 7};
  const auto values = inverted->getRow(0, row);
  EXPECT_EQ(Bytes(values.begin(), values.end()), (Bytes{255, 155, 0}));
  EXPECT_EQ(row[3], 7) << "bytes past the width are the caller's";
  EXPECT_EQ(matrixOf(*inverted), (Bytes{255, 155, 0}));
  EXPECT_EQ(inverted->Matrix().data(), inverted->Matrix().data()) << "built once";
}

TEST(TInvertedLuminanceSource, InvertHandsBackTheDelegateItself) {
  const TLuminanceSourcePtr original = graySource({1, 2}, 2, 1);
  const TInvertedLuminanceSource inverted(original);
  // Compares pointers, not pixels: inverting twice must return the wrapped object rather than a
  // second wrapper.
  EXPECT_EQ(inverted.invert(), original);
  EXPECT_FALSE(inverted.InversionSupported());
}

TEST(TInvertedLuminanceSource, DerivedViewsStayInverted) {
  const auto inverted =
      std::make_shared<TInvertedLuminanceSource>(graySource({0, 10, 20, 30, 40, 50}, 3, 2));
  EXPECT_TRUE(inverted->CropSupported());
  EXPECT_TRUE(inverted->RotateSupported());
  // Columns 1 and 2 hold 10, 20 and 40, 50, which invert to 245, 235 and 215, 205.
  EXPECT_EQ(matrixOf(*inverted->crop(1, 0, 2, 2)), (Bytes{245, 235, 215, 205}));
  // The turn makes 3x2 into 2x3 with the last column as the top row: 20, 50 become 235, 205.
  EXPECT_EQ(matrixOf(*inverted->rotateCounterClockwise()), (Bytes{235, 205, 245, 215, 255, 225}));
}

TEST(TInvertedLuminanceSource, RefusesANullDelegate) {
  test::expectThrowWithText<EArgumentException>([&] { TInvertedLuminanceSource inverted(nullptr); },
                                                "Delegate must be non-null.");
}

TEST(TInvertedLuminanceSource, MatrixIsBuiltOnceUnderConcurrentFirstUse) {
  Bytes values(256 * 64);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<std::uint8_t>(i);
  }
  const auto inverted = std::make_shared<TInvertedLuminanceSource>(graySource(values, 256, 64));
  // Each thread writes only its own slot, and the slots are read after both joins, so they need no
  // lock.
  const std::uint8_t* seen[2] = {};
  std::thread first([&] { seen[0] = inverted->Matrix().data(); });
  std::thread second([&] { seen[1] = inverted->Matrix().data(); });
  first.join();
  second.join();
  EXPECT_EQ(seen[0], seen[1]);
  const Bytes matrix = matrixOf(*inverted);
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(matrix[i], 255 - values[i]) << i;
  }
}

}  // namespace
}  // namespace tavoli
