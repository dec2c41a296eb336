#include "engine/QrCode/Internal/ReducedPicture.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RGBLuminanceSource.h"

namespace tavoli::QrCode::Internal {
namespace {

TEST(ReducedPicture, AveragesEachBlockAndDropsThePartialOnes) {
  // 125 × 124 pixels; a 3 × 3 block holds its base value plus 0, 1 and 2 across, so it
  // averages to base + 1; the last two columns and the last row fall outside every block.
  const int width = 125;
  const int height = 124;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>((x / 3 + y / 3) * 3 + (x % 3));
    }
  }
  const auto source =
      std::make_shared<TRGBLuminanceSource>(pixels, width, height, TBitmapFormat::Gray8);
  const TLuminanceSourcePtr reduced = reducedLuminances(*source, 3);
  ASSERT_TRUE(reduced);
  ASSERT_EQ(reduced->Width(), 41);
  ASSERT_EQ(reduced->Height(), 41);
  const auto grey = reduced->Matrix();
  EXPECT_EQ(grey[0], 1);
  EXPECT_EQ(grey[1], 4);
  EXPECT_EQ(grey[41], 4);
  EXPECT_EQ(grey[40 * 41 + 40], 3 * 80 + 1);
}

TEST(ReducedPicture, FactorFollowsTheShorterSideAndSmallCopiesAreRefused) {
  EXPECT_EQ(reductionFactor(640, 480), 1);
  EXPECT_EQ(reductionFactor(1024, 768), 2);
  EXPECT_EQ(reductionFactor(4032, 3024), 6);
  EXPECT_EQ(reductionFactor(3024, 4032), 6);
  const std::vector<std::uint8_t> pixels(100 * 100, 128);
  const auto source = std::make_shared<TRGBLuminanceSource>(pixels, 100, 100, TBitmapFormat::Gray8);
  EXPECT_FALSE(reducedLuminances(*source, 3));  // 33 pixels: below the binarizer's minimum
  EXPECT_FALSE(reducedLuminances(*source, 0));
  EXPECT_TRUE(reducedLuminances(*source, 2));
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
