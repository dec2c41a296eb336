#include "engine/HybridBinarizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/InvertedLuminanceSource.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli {
namespace {

using Bytes = std::vector<std::uint8_t>;

TLuminanceSourcePtr graySource(const Bytes& values, int width, int height) {
  return std::make_shared<TRGBLuminanceSource>(values, width, height, TBitmapFormat::Gray8);
}

// The block method written out plainly, block after block with per-pixel writes and without
// any of the engine's row-wise restructuring; the engine must agree with it bit for bit.
Common::TBitMatrix referenceBlackMatrix(const Bytes& lum, int width, int height) {
  const int subWidth = (width + 7) / 8;
  const int subHeight = (height + 7) / 8;
  std::vector<std::vector<int>> bp(static_cast<std::size_t>(subHeight),
                                   std::vector<int>(static_cast<std::size_t>(subWidth)));
  const auto at = [&](int x, int y) {
    return static_cast<int>(lum[static_cast<std::size_t>(y * width + x)]);
  };
  for (int by = 0; by < subHeight; ++by) {
    const int yoffset = std::min(by * 8, height - 8);
    for (int bx = 0; bx < subWidth; ++bx) {
      const int xoffset = std::min(bx * 8, width - 8);
      int sum = 0;
      int min = 255;
      int max = 0;
      bool tracking = true;
      for (int yy = 0; yy < 8; ++yy) {
        for (int xx = 0; xx < 8; ++xx) {
          const int pixel = at(xoffset + xx, yoffset + yy);
          sum += pixel;
          if (tracking) {
            min = std::min(min, pixel);
            max = std::max(max, pixel);
          }
        }
        if (max - min > 24) {
          tracking = false;
        }
      }
      int average = sum / 64;
      if (max - min <= 24) {
        average = min / 2;
        if (by > 0 && bx > 0) {
          const auto ux = static_cast<std::size_t>(bx);
          const auto uy = static_cast<std::size_t>(by);
          const int n = (bp[uy - 1][ux] + 2 * bp[uy][ux - 1] + bp[uy - 1][ux - 1]) / 4;
          if (min < n) {
            average = n;
          }
        }
      }
      bp[static_cast<std::size_t>(by)][static_cast<std::size_t>(bx)] = average;
    }
  }
  Common::TBitMatrix matrix(width, height);
  for (int by = 0; by < subHeight; ++by) {
    for (int bx = 0; bx < subWidth; ++bx) {
      const int left = std::clamp(bx, 2, subWidth - 3);
      const int top = std::clamp(by, 2, subHeight - 3);
      int sum = 0;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          sum += bp[static_cast<std::size_t>(top + dy)][static_cast<std::size_t>(left + dx)];
        }
      }
      const int threshold = sum / 25;
      const int yoffset = std::min(by * 8, height - 8);
      const int xoffset = std::min(bx * 8, width - 8);
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          matrix.setBit(xoffset + i, yoffset + j, at(xoffset + i, yoffset + j) <= threshold);
        }
      }
    }
  }
  return matrix;
}

// A picture with what trips block binarization: flat light and dark areas (the neighbour rule),
// dark modules of several sizes, noise, a lighting slope and ragged edges.
Bytes photoLike(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  const int module = 2 + static_cast<int>(random() % 9);
  Bytes lum(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<bool> dark(static_cast<std::size_t>((width / module + 1) * (height / module + 1)));
  for (auto&& cell : dark) {
    cell = random() % 3 == 0;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto cell = static_cast<std::size_t>((y / module) * (width / module + 1) + x / module);
      const bool flatRegion = x < width / 4;
      const int base = flatRegion ? (y < height / 2 ? 200 : 30) : (dark[cell] ? 40 : 190);
      const int slope = (x + y) * 40 / (width + height);
      const int noise = static_cast<int>(random() % 21) - 10;
      lum[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>(std::clamp(base + slope + noise, 0, 255));
    }
  }
  return lum;
}

TEST(THybridBinarizer, PicturesUnderFortyPixelsHaveNoMatrix) {
  struct Case {
    int width;
    int height;
    bool made;
  };

  constexpr Case kCases[] = {
      {39, 100, false}, {100, 39, false}, {40, 40, true}, {0, 0, false}, {0, 50, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Bytes values(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 9);
    THybridBinarizer binarizer(graySource(values, c.width, c.height));
    const auto matrix = binarizer.BlackMatrix();
    ASSERT_EQ(matrix != nullptr, c.made);
    if (matrix) {
      EXPECT_EQ(matrix->width(), c.width);
      EXPECT_EQ(matrix->height(), c.height);
    }
  }
}

TEST(THybridBinarizer, UniformPictureComesOutWhite) {
  // Every block is flat with black point 128 / 2 = 64, and 128 > 64.
  THybridBinarizer binarizer(graySource(Bytes(60 * 45, 128), 60, 45));
  EXPECT_FALSE(binarizer.BlackMatrix()->getTopLeftOnBit().has_value());
}

TEST(THybridBinarizer, LargeDarkSquareStaysBlackInside) {
  // Without the neighbour rule the flat inside of the square would get black point 15 and
  // come out white; with it, the light surroundings' black point 100 carries into it.
  constexpr int kSide = 128;
  Bytes values(kSide * kSide, 200);
  for (int y = 32; y < 96; ++y) {
    std::fill_n(values.begin() + y * kSide + 32, 64, 30);
  }
  THybridBinarizer binarizer(graySource(values, kSide, kSide));
  Common::TBitMatrix expected(kSide, kSide);
  expected.setRegion(32, 32, 64, 64);
  EXPECT_EQ(binarizer.BlackMatrix()->ToString(), expected.ToString());
}

TEST(THybridBinarizer, EdgeBlocksKeepAFaintPatchWholeNextToPlainPaper) {
  // Paper of 200 around a 48-pixel patch of 4-pixel squares of 150 and 200. Next to the paper,
  // all blocks together give the patch's corner a threshold of (16 · 100 + 9 · 175) / 25 = 127,
  // below its dark squares; its edge blocks alone give 175.
  constexpr int kSide = 160;
  Bytes values(kSide * kSide, 200);
  for (int y = 56; y < 104; ++y) {
    for (int x = 56; x < 104; ++x) {
      if (((x - 56) / 4 + (y - 56) / 4) % 2 == 0) {
        values[static_cast<std::size_t>(y * kSide + x)] = 150;
      }
    }
  }
  const auto matrixFor = [&](THybridBinarizer::TNeighbourhood neighbourhood) {
    THybridBinarizer binarizer(graySource(values, kSide, kSide), neighbourhood);
    EXPECT_EQ(dynamic_cast<THybridBinarizer&>(
                  *binarizer.createBinarizer(graySource(values, kSide, kSide)))
                  .BlackMatrix()
                  ->ToString(),
              binarizer.BlackMatrix()->ToString());
    return binarizer.BlackMatrix();
  };
  const auto allBlocks = matrixFor(THybridBinarizer::TNeighbourhood::AllBlocks);
  const auto edgeBlocks = matrixFor(THybridBinarizer::TNeighbourhood::EdgeBlocks);
  // The faint binarizer's rows are its matrix rows, for the linear readers.
  THybridBinarizer faint(graySource(values, kSide, kSide),
                         THybridBinarizer::TNeighbourhood::EdgeBlocks);
  Common::TBitArray row;
  for (const int y : {0, 57, kSide - 1}) {
    ASSERT_TRUE(faint.GetBlackRow(y, row));
    Common::TBitArray expected;
    edgeBlocks->getRow(y, expected);
    ASSERT_EQ(row.Size(), expected.Size());
    for (int x = 0; x < kSide; ++x) {
      ASSERT_EQ(row.GetBit(x), expected.GetBit(x)) << x << "," << y;
    }
  }
  EXPECT_FALSE(faint.GetBlackRow(kSide, row));
  EXPECT_FALSE(allBlocks->getBit(57, 57));
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool dark = values[static_cast<std::size_t>(y * kSide + x)] == 150;
      ASSERT_EQ(edgeBlocks->getBit(x, y), dark) << x << "," << y;
    }
  }
}

TEST(THybridBinarizer, AgreesWithTheBlockByBlockMethod) {
  // Sizes off the 8-pixel grid make the last block row and column overlap their neighbours
  // (44 wide: six block columns, the last starting at x = 36).
  constexpr std::array<std::pair<int, int>, 8> kSizes = {
      {{40, 40}, {44, 40}, {47, 63}, {64, 64}, {100, 75}, {41, 200}, {257, 43}, {130, 129}}};
  std::uint32_t seed = 1;
  for (const auto& [width, height] : kSizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const Bytes values = photoLike(width, height, seed++);
    THybridBinarizer binarizer(graySource(values, width, height));
    const auto matrix = binarizer.BlackMatrix();
    ASSERT_NE(matrix, nullptr);
    const Common::TBitMatrix expected = referenceBlackMatrix(values, width, height);
    EXPECT_TRUE(matrix->Equals(expected)) << matrix->ToString() << "\nexpected\n"
                                          << expected.ToString();
    // A second call on the same instance reuses its buffers and must not drift.
    EXPECT_TRUE(binarizer.BlackMatrix()->Equals(expected));
  }

  // Full-range noise: every pairing of light and dark bytes, and pixels equal to their
  // threshold, reach the word-at-a-time comparison.
  std::mt19937 random(17);
  for (const auto& [width, height] : {std::pair{64, 64}, std::pair{97, 41}}) {
    SCOPED_TRACE("noise " + std::to_string(width) + "x" + std::to_string(height));
    Bytes values(static_cast<std::size_t>(width * height));
    for (auto& value : values) {
      value = static_cast<std::uint8_t>(random() >> 24);
    }
    THybridBinarizer binarizer(graySource(values, width, height));
    EXPECT_TRUE(binarizer.BlackMatrix()->Equals(referenceBlackMatrix(values, width, height)));
  }
}

TEST(THybridBinarizer, CreateBinarizerMakesAHybridOverTheNewSource) {
  const Bytes values = photoLike(48, 48, 99);
  const THybridBinarizer binarizer(graySource({1}, 1, 1));
  const auto other = binarizer.createBinarizer(graySource(values, 48, 48));
  ASSERT_NE(dynamic_cast<THybridBinarizer*>(other.get()), nullptr);
  EXPECT_TRUE(other->BlackMatrix()->Equals(referenceBlackMatrix(values, 48, 48)));
}

// Rows are thresholded once and handed out again: asked again, in any order and into rows of
// any size, each comes back as a fresh binarizer's first answer, a row without a usable
// threshold (the flat band at the top) included.
TEST(THybridBinarizer, RowsAskedAgainMatchTheHistogramMethod) {
  constexpr int kWidth = 70;
  constexpr int kHeight = 48;
  Bytes values = photoLike(kWidth, kHeight, 17);
  std::fill(values.begin(), values.begin() + 3 * kWidth, std::uint8_t{128});
  const TLuminanceSourcePtr source = graySource(values, kWidth, kHeight);
  THybridBinarizer hybrid(source);
  Common::TBitArray expected;
  Common::TBitArray longRow(3 * kWidth);
  Common::TBitArray shortRow(5);
  for (const int y : {0, 20, 1, 20, 47, 0, 20}) {
    SCOPED_TRACE(y);
    const bool usable = THybridBinarizer(source).GetBlackRow(y, expected);
    longRow.setRange(0, longRow.Size());
    ASSERT_EQ(hybrid.GetBlackRow(y, longRow), usable);
    ASSERT_EQ(hybrid.GetBlackRow(y, shortRow), usable);
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(longRow.GetBit(x), expected.GetBit(x)) << x;
      ASSERT_EQ(shortRow.GetBit(x), expected.GetBit(x)) << x;
    }
    EXPECT_TRUE(longRow.isRange(kWidth, longRow.Size(), false));
  }
}

TEST(THybridBinarizer, SeparateInstancesShareNoWorkingState) {
  constexpr int kWidth = 301;
  constexpr int kHeight = 203;
  const TLuminanceSourcePtr source = graySource(photoLike(kWidth, kHeight, 5), kWidth, kHeight);
  const TLuminanceSourcePtr inverted = std::make_shared<TInvertedLuminanceSource>(source);

  struct Output {
    std::string matrix;
    std::vector<std::string> rows;
  };

  const auto run = [](const TLuminanceSourcePtr& picture) {
    Output output;
    THybridBinarizer binarizer(picture);
    Common::TBitArray row;
    for (int y = 0; y < picture->Height(); ++y) {
      std::string text(1, binarizer.GetBlackRow(y, row) ? '+' : '-');
      for (int x = 0; x < row.Size(); ++x) {
        text += row.GetBit(x) ? '*' : '.';
      }
      output.rows.push_back(text);
      if (y % 50 == 0) {
        output.matrix = binarizer.BlackMatrix()->ToString();
      }
    }
    return output;
  };

  const Output alone = run(source);
  const Output aloneInverted = run(inverted);
  Output first;
  Output second;
  std::thread a([&] { first = run(source); });
  std::thread b([&] { second = run(inverted); });
  a.join();
  b.join();
  EXPECT_EQ(first.matrix, alone.matrix);
  EXPECT_EQ(first.rows, alone.rows);
  EXPECT_EQ(second.matrix, aloneInverted.matrix);
  EXPECT_EQ(second.rows, aloneInverted.rows);
  EXPECT_NE(first.matrix, second.matrix);
}

}  // namespace
}  // namespace tavoli
