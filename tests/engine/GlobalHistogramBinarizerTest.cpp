#include "engine/GlobalHistogramBinarizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli {
namespace {

using Bytes = std::vector<std::uint8_t>;

TLuminanceSourcePtr graySource(const Bytes& values, int width, int height) {
  return std::make_shared<TRGBLuminanceSource>(values, width, height, TBitmapFormat::Gray8);
}

// The histogram binarizer is abstract; the hybrid one inherits its rows unchanged.
std::vector<int> setBitsOfRow(const Bytes& row, bool* found = nullptr) {
  THybridBinarizer binarizer(graySource(row, static_cast<int>(row.size()), 1));
  Common::TBitArray bits;
  const bool ok = binarizer.GetBlackRow(0, bits);
  if (found != nullptr) {
    *found = ok;
  }
  std::vector<int> set;
  for (int x = bits.getNextSet(0); x < bits.Size(); x = bits.getNextSet(x + 1)) {
    set.push_back(x);
  }
  return set;
}

std::vector<int> range(int first, int last) {
  std::vector<int> values;
  for (int i = first; i <= last; ++i) {
    values.push_back(i);
  }
  return values;
}

TEST(TGlobalHistogramBinarizer, RowsWithoutTwoSeparatedPeaksHaveNoThreshold) {
  struct Case {
    std::string_view name;
    Bytes row;
    bool found;
    std::vector<int> set;
  };

  const Case cases[] = {
      {"all black: both peaks in bucket 0", Bytes(50, 0), false, {}},
      {"peaks two buckets apart", Bytes{0, 16, 0, 16, 0, 16}, false, {}},
      // Black point 16; the zeros between two 24s sharpen to −24.
      {"peaks three buckets apart", Bytes{0, 24, 0, 24, 0, 24}, true, {2, 4}},
      // The second peak stays at bucket 0 (score 0 everywhere), far from bucket 16.
      {"all mid grey", Bytes(50, 128), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = !c.found;
    EXPECT_EQ(setBitsOfRow(c.row, &found), c.set);
    EXPECT_EQ(found, c.found);
  }
}

TEST(TGlobalHistogramBinarizer, BlackRunComesOutWithoutItsEdgePixel) {
  struct Case {
    int width;
    int black;
  };

  // Luminance 0 then 255: black point 168, bits 1 … k − 1 (bit 0 has no left neighbour).
  constexpr Case kCases[] = {{10, 4}, {100, 40}, {33, 32}, {64, 33}, {70, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, " + std::to_string(c.black) + " black");
    Bytes row(static_cast<std::size_t>(c.width), 255);
    std::fill_n(row.begin(), c.black, 0);
    EXPECT_EQ(setBitsOfRow(row), range(1, c.black - 1));
  }
}

TEST(TGlobalHistogramBinarizer, BlackPointLiesInTheWeightedValley) {
  // Where a flat run of value v sits, the sharpened value is v itself, so the probe is dark
  // exactly when v lies below the black point. Three probe pixels are too few to move the
  // valley on a row 4000 wide.
  struct Case {
    std::string_view name;
    std::uint8_t background;  // 0 = half black, half white; otherwise uniform
    std::uint8_t probe;
    bool dark;
  };

  constexpr Case kCases[] = {
      {"two-tone, below 168", 0, 167, true},
      {"two-tone, at 168", 0, 168, false},
      {"mid grey, below 88", 128, 87, true},
      {"mid grey, at 88", 128, 88, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes row(4000, c.background == 0 ? 255 : c.background);
    // On the grey row a few black pixels keep the second peak at bucket 0, where it is on a
    // uniform grey row, so the probe cannot become a peak of its own.
    std::fill_n(row.begin(), c.background == 0 ? 1990 : 4, 0);
    row[2999] = row[3000] = row[3001] = c.probe;
    const std::vector<int> set = setBitsOfRow(row);
    EXPECT_EQ(std::count(set.begin(), set.end(), 3000), c.dark ? 1 : 0);
  }
}

TEST(TGlobalHistogramBinarizer, SharpeningDarkensANarrowDip) {
  // 190 is above the black point 168, but it sits between two whites: (4·190 − 510) / 2 = 125.
  Bytes row(200, 255);
  std::fill_n(row.begin(), 100, 0);
  row[150] = 190;
  EXPECT_EQ(setBitsOfRow(row).back(), 150);
}

TEST(TGlobalHistogramBinarizer, BitsMatchASharpenedComparisonAcrossWords) {
  // Rows of pure 0 and 255 always have their black point at 168, so the expected bits follow
  // from the sharpening alone; widths cross every word boundary.
  std::mt19937 random(3);
  for (int width = 3; width <= 130; ++width) {
    SCOPED_TRACE(width);
    Bytes row(static_cast<std::size_t>(width));
    for (auto& value : row) {
      value = random() % 2 == 0 ? 0 : 255;
    }
    row[0] = 0;
    row[1] = 255;
    std::vector<int> expected;
    for (int x = 1; x < width - 1; ++x) {
      const int sharpened =
          (4 * row[static_cast<std::size_t>(x)] - row[static_cast<std::size_t>(x) - 1] -
           row[static_cast<std::size_t>(x) + 1]) >>
          1;
      if (sharpened < 168) {
        expected.push_back(x);
      }
    }
    ASSERT_EQ(setBitsOfRow(row), expected);
  }
}

TEST(TGlobalHistogramBinarizer, NarrowAndEmptyPicturesAreSafe) {
  struct Case {
    std::string_view name;
    Bytes row;
    int width;
    int height;
    bool found;
  };

  const Case cases[] = {
      {"one pixel", {200}, 1, 1, true},  // peaks at buckets 25 and 0
      {"one dark pixel", {0}, 1, 1, false}, {"two pixels", {0, 255}, 2, 1, true},
      {"zero width", {}, 0, 3, false},      {"zero height", {}, 3, 0, false},
      {"empty", {}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THybridBinarizer binarizer(graySource(c.row, c.width, c.height));
    Common::TBitArray bits(5);
    EXPECT_EQ(binarizer.GetBlackRow(0, bits), c.found);
    EXPECT_EQ(bits.getNextSet(0), bits.Size());
  }
}

TEST(TGlobalHistogramBinarizer, RowIsReusedOrReplacedAndNothingCarriesOver) {
  // Row 0 has a threshold, row 1 (all black) has none; the histogram must start afresh.
  Bytes values(80, 255);
  std::fill_n(values.begin(), 10, 0);
  std::fill_n(values.begin() + 40, 40, 0);
  THybridBinarizer binarizer(graySource(values, 40, 2));

  Common::TBitArray row(100);
  row.setRange(0, 100);
  const std::uint32_t* storage = row.Bits().data();
  ASSERT_TRUE(binarizer.GetBlackRow(0, row));
  EXPECT_EQ(row.Bits().data(), storage);
  EXPECT_EQ(row.Size(), 100);
  EXPECT_EQ(row.getNextUnset(1), 10);
  EXPECT_EQ(row.getNextSet(10), 100);

  EXPECT_FALSE(binarizer.GetBlackRow(1, row));

  Common::TBitArray shortRow(3);
  ASSERT_TRUE(binarizer.GetBlackRow(0, shortRow));
  EXPECT_EQ(shortRow.Size(), 40);
  EXPECT_EQ(shortRow.getNextSet(10), 40);
}

}  // namespace
}  // namespace tavoli
