/*
 * Pins down what TBinaryBitmap keeps and what it asks its binarizer for again. In the caching
 * tests a counting binarizer sits behind the bitmap, so the number of calls that get through shows
 * whether an answer was a kept one. The rotation tests use THybridBinarizer instead, since they
 * compare real pixels or depend on whether the source can turn. A binarizer passed by address
 * stays owned by the test, so it is declared before the bitmap and outlives it.
 */
#include "engine/BinaryBitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli {
namespace {

using Bytes = std::vector<std::uint8_t>;

TLuminanceSourcePtr graySource(const Bytes& values, int width, int height) {
  return std::make_shared<TRGBLuminanceSource>(values, width, height, TBitmapFormat::Gray8);
}

// Counts the calls that reach it; answers a fixed 1 × 1 matrix unless told to have none.
class TCountingBinarizer final : public TBinarizer {
 public:
  TCountingBinarizer(TLuminanceSourcePtr source, bool hasMatrix)
      : TBinarizer(std::move(source)), FHasMatrix(hasMatrix) {}

  bool GetBlackRow(int y, Common::TBitArray& row) override {
    ++rowCalls;
    // The length depends on y, so a test can tell which row was asked for: y = 1 gives 2 bits. It
    // equals the picture's width only when y + 1 does, which decides whether the bitmap keeps the
    // row.
    row = Common::TBitArray(y + 1);
    return true;
  }

  std::unique_ptr<Common::TBitMatrix> BlackMatrix() override {
    ++matrixCalls;
    return FHasMatrix ? std::make_unique<Common::TBitMatrix>(1, 1) : nullptr;
  }

  std::unique_ptr<TBinarizer> createBinarizer(TLuminanceSourcePtr source) const override {
    // The new binarizer has the same matrix setting but its own counters, starting at zero.
    return std::make_unique<TCountingBinarizer>(std::move(source), FHasMatrix);
  }

  int rowCalls = 0;
  int matrixCalls = 0;

 private:
  bool FHasMatrix;
};

TEST(TBinaryBitmap, BlackMatrixIsBuiltOnceAndKept) {
  TCountingBinarizer binarizer(graySource({0}, 1, 1), true);
  TBinaryBitmap bitmap(&binarizer);
  const Common::TBitMatrix* first = bitmap.BlackMatrix();
  ASSERT_NE(first, nullptr);
  // The same address shows that the bitmap still holds the first matrix, so callers must not
  // delete what they get.
  EXPECT_EQ(bitmap.BlackMatrix(), first);
  EXPECT_EQ(binarizer.matrixCalls, 1);
}

TEST(TBinaryBitmap, MissingMatrixIsAskedForAgain) {
  TCountingBinarizer binarizer(graySource({0}, 1, 1), false);
  TBinaryBitmap bitmap(&binarizer);
  EXPECT_EQ(bitmap.BlackMatrix(), nullptr);
  EXPECT_EQ(bitmap.BlackMatrix(), nullptr);
  // A null answer is not remembered, so both requests reach the binarizer.
  EXPECT_EQ(binarizer.matrixCalls, 2);
}

TEST(TBinaryBitmap, RowsComeFromTheBinarizerEveryTime) {
  TCountingBinarizer binarizer(graySource({0, 0}, 1, 2), true);
  TBinaryBitmap bitmap(&binarizer);
  Common::TBitArray row;
  EXPECT_TRUE(bitmap.getBlackRow(1, row));
  // Row 1 has 2 bits although the picture is 1 wide: the bitmap passes on the length the binarizer
  // chose.
  EXPECT_EQ(row.Size(), 2);
  EXPECT_TRUE(bitmap.getBlackRow(0, row));
  EXPECT_EQ(binarizer.rowCalls, 2);
}

TEST(TBinaryBitmap, RowsOfThePictureWidthAreKept) {
  TCountingBinarizer binarizer(graySource({0, 0, 0, 0}, 2, 2), true);
  TBinaryBitmap bitmap(&binarizer);
  Common::TBitArray row(2);
  EXPECT_FALSE(bitmap.keptBlackRow(1, row));
  EXPECT_TRUE(bitmap.getBlackRow(1, row));
  EXPECT_TRUE(bitmap.getBlackRow(1, row));
  // Row 1 has 1 + 1 = 2 bits, the picture's width, so the second request is answered from the kept
  // row.
  EXPECT_EQ(binarizer.rowCalls, 1);

  Common::TBitArray kept;
  EXPECT_TRUE(bitmap.keptBlackRow(1, kept));
  EXPECT_EQ(kept.Size(), 2);
  // Looking binarizes nothing, out of range or not yet asked for.
  EXPECT_FALSE(bitmap.keptBlackRow(0, kept));
  EXPECT_FALSE(bitmap.keptBlackRow(-1, kept));
  EXPECT_FALSE(bitmap.keptBlackRow(2, kept));
  EXPECT_EQ(binarizer.rowCalls, 1);
}

TEST(TBinaryBitmap, RefusesANullBinarizer) {
  // std::function gives the two lambdas one element type, and the cast picks the raw-pointer
  // constructor rather than the owning one.
  const std::function<void()> makers[] = {
      [] { TBinaryBitmap bitmap(static_cast<TBinarizer*>(nullptr)); },
      [] { TBinaryBitmap bitmap{std::unique_ptr<TBinarizer>{}}; },
  };
  for (const auto& make : makers) {
    test::expectThrowWithText<EArgumentException>([&] { make(); }, "Binarizer must be non-null.");
  }
}

TEST(TBinaryBitmap, RotatedBitmapOwnsABinarizerOverTheTurnedPicture) {
  // A dark bar along the left edge of a 60 × 40 picture lies along the bottom once turned.
  constexpr int kWidth = 60;
  constexpr int kHeight = 40;
  Bytes values(kWidth * kHeight, 220);
  for (int y = 0; y < kHeight; ++y) {
    std::fill_n(values.begin() + y * kWidth, 8, 20);
  }
  THybridBinarizer binarizer(graySource(values, kWidth, kHeight));
  const TBinaryBitmap bitmap(&binarizer);
  ASSERT_TRUE(bitmap.RotateSupported());

  const std::unique_ptr<TBinaryBitmap> rotated = bitmap.rotateCounterClockwise();
  ASSERT_EQ(rotated->Width(), kHeight);
  ASSERT_EQ(rotated->Height(), kWidth);
  const Common::TBitMatrix* matrix = rotated->BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  // Column x becomes row 59 - x, so the bar's columns 0 to 7 fill rows 52 to 59 across the new
  // width of 40.
  Common::TBitMatrix expected(kHeight, kWidth);
  expected.setRegion(0, kWidth - 8, kHeight, 8);
  EXPECT_TRUE(matrix->Equals(expected)) << matrix->ToString();
}

TEST(TBinaryBitmap, RotationNeedsASourceThatCanTurn) {
  // A source that keeps the base class's answers cannot turn.
  class TFixedSource final : public TLuminanceSource {
   public:
    TFixedSource() : TLuminanceSource(1, 1) {}

    std::span<const std::uint8_t> Matrix() const override { return FValue; }

    std::span<const std::uint8_t> getRow(int, std::vector<std::uint8_t>& row) const override {
      // Enlarges a short buffer but never shrinks a long one; the returned span covers the single
      // pixel either way.
      row.resize(std::max<std::size_t>(row.size(), 1));
      row[0] = FValue[0];
      return {row.data(), 1};
    }

   private:
    Bytes FValue = {0};
  };

  THybridBinarizer binarizer(std::make_shared<TFixedSource>());
  const TBinaryBitmap bitmap(&binarizer);
  EXPECT_FALSE(bitmap.RotateSupported());
  test::expectThrowWithText<ENotImplementedException>(
      [&] { (void)bitmap.rotateCounterClockwise(); },
      "This luminance source does not support rotation.");
}

}  // namespace
}  // namespace tavoli
