/*
 * Checks row reading, cropping, rotation and inversion of array-backed luminance sources on
 * pictures of a few pixels, whose expected bytes can be worked out by hand. The helpers build a
 * grey source from literal bytes, and matrixOf flattens a result row after row, so that one vector
 * comparison covers the whole picture. Crop, rotation and inversion are judged by the source they
 * return, getRow also by what it does to the caller's buffer.
 */
#include "engine/BaseLuminanceSource.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/RGBLuminanceSource.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli {
namespace {

// TRGBLuminanceSource is the concrete array-backed class; Gray8 copies the bytes unchanged.
std::shared_ptr<TRGBLuminanceSource> graySource(std::vector<std::uint8_t> values, int width,
                                                int height) {
  return std::make_shared<TRGBLuminanceSource>(values, width, height, TBitmapFormat::Gray8);
}

std::vector<std::uint8_t> matrixOf(const TLuminanceSource& source) {
  const auto matrix = source.Matrix();
  return {matrix.begin(), matrix.end()};
}

// 0 … 15, row after row.
std::shared_ptr<TRGBLuminanceSource> counting4x4() {
  std::vector<std::uint8_t> values(16);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<std::uint8_t>(i);
  }
  return graySource(values, 4, 4);
}

TEST(TBaseLuminanceSource, GetRowGrowsAShortBufferAndKeepsALongOnesTail) {
  const auto source = graySource({1, 2, 3, 4, 5, 6}, 3, 2);

  std::vector<std::uint8_t> shortRow = {9};
  // The one-byte buffer is too short for a row of three, so getRow has to enlarge it before
  // writing.
  const auto row1 = source->getRow(1, shortRow);
  EXPECT_EQ(std::vector<std::uint8_t>(row1.begin(), row1.end()),
            (std::vector<std::uint8_t>{4, 5, 6}));
  EXPECT_EQ(shortRow.size(), 3u);

  std::vector<std::uint8_t> longRow = {9, 9, 9, 9, 9};
  const auto row0 = source->getRow(0, longRow);
  // The returned view points into the caller's own vector, so it is good only until that vector
  // dies or is reallocated. Its length is the picture's width, 3, not the buffer's 5.
  EXPECT_EQ(row0.data(), longRow.data());
  EXPECT_EQ(row0.size(), 3u);
  EXPECT_EQ(longRow, (std::vector<std::uint8_t>{1, 2, 3, 9, 9}));
}

TEST(TBaseLuminanceSource, CropCopiesTheRectangle) {
  // Left 1 and top 1 start at byte 1 * 4 + 1 = 5. Since 1 + 3 = 4, the rectangle touches the right
  // and bottom edges exactly, which is still allowed.
  const auto cropped = counting4x4()->crop(1, 1, 3, 3);
  ASSERT_EQ(cropped->Width(), 3);
  ASSERT_EQ(cropped->Height(), 3);
  EXPECT_EQ(matrixOf(*cropped), (std::vector<std::uint8_t>{5, 6, 7, 9, 10, 11, 13, 14, 15}));
  EXPECT_EQ(matrixOf(*counting4x4()->crop(2, 0, 1, 2)), (std::vector<std::uint8_t>{2, 6}));
}

TEST(TBaseLuminanceSource, CropRefusesRectanglesOutsideThePicture) {
  // INT_MAX + 2 wrapped to 32 bits is -2147483647, which a plain comparison with the width of 4
  // would let through.
  constexpr std::array<std::array<int, 4>, 7> kRectangles = {{
      {1, 1, 4, 4},        // runs off the right and bottom
      {0, 1, 4, 4},        // runs off the bottom
      {-1, 0, 2, 2},       // negative origin would read before the array
      {0, -1, 2, 2},       //
      {0, 0, -1, 2},       // negative sizes
      {0, 0, 2, -1},       //
      {INT_MAX, 0, 2, 2},  // a sum that wraps in 32 bits
  }};
  const auto source = counting4x4();
  for (const auto& [left, top, width, height] : kRectangles) {
    SCOPED_TRACE(std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) +
                 "x" + std::to_string(height));
    test::expectThrowWithText<EArgumentException>(
        [&] { (void)source->crop(left, top, width, height); },
        "Crop rectangle does not fit within image data.");
  }
}

TEST(TBaseLuminanceSource, RotateCounterClockwiseTurnsTheLastColumnIntoTheFirstRow) {
  // 1 2 3        3 6
  // 4 5 6   ->   2 5
  //              1 4
  const auto rotated = graySource({1, 2, 3, 4, 5, 6}, 3, 2)->rotateCounterClockwise();
  ASSERT_EQ(rotated->Width(), 2);
  ASSERT_EQ(rotated->Height(), 3);
  EXPECT_EQ(matrixOf(*rotated), (std::vector<std::uint8_t>{3, 6, 2, 5, 1, 4}));
  // Four turns give the picture back.
  const auto full = rotated->rotateCounterClockwise()->rotateCounterClockwise();
  // rotated is one turn and full adds two, so this is the fourth.
  EXPECT_EQ(matrixOf(*full->rotateCounterClockwise()),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(TBaseLuminanceSource, InvertingTwiceGivesTheSourceItselfBack) {
  const std::shared_ptr<const TLuminanceSource> source = graySource({0, 100, 255}, 3, 1);
  const auto inverted = source->invert();
  EXPECT_EQ(matrixOf(*inverted), (std::vector<std::uint8_t>{255, 155, 0}));
  // Compares the pointers, not the pixels: an equal copy would fail here.
  EXPECT_EQ(inverted->invert(), source);
}

}  // namespace
}  // namespace tavoli
