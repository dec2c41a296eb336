#include "engine/OneD/RowReadGroups.h"

#include <cstdint>
#include <random>

#include <gtest/gtest.h>

namespace tavoli::OneD {
namespace {

Common::TBitArray randomRow(int size, std::uint32_t seed) {
  Common::TBitArray row(size);
  std::mt19937 random(seed);
  for (int i = 0; i < size; ++i) {
    row.SetBit(i, (random() & 1u) != 0);
  }
  return row;
}

// Word boundaries are where a shift-and-compare count goes wrong: every range of a 100-pixel
// row (four words, the last part-filled) against a pixel-by-pixel count and clear.
TEST(RowReadGroups, CountsAndClearsPixelRangesAcrossWords) {
  const Common::TBitArray row = randomRow(100, 3);
  for (int from = 0; from < row.Size(); ++from) {
    for (int to = from; to < row.Size(); ++to) {
      int expected = 0;
      for (int i = from; i < to; ++i) {
        expected += row.GetBit(i) != row.GetBit(i + 1) ? 1 : 0;
      }
      ASSERT_EQ(countTransitions(row, from, to), expected) << from << ".." << to;

      Common::TBitArray cleared = row;
      clearPixels(cleared, from, to);
      for (int i = 0; i < row.Size(); ++i) {
        ASSERT_EQ(cleared.GetBit(i), (i < from || i > to) && row.GetBit(i))
            << from << ".." << to << " at " << i;
      }
    }
  }
}

TEST(RowReadGroups, ClearPixelsClipsToTheRow) {
  Common::TBitArray row(40);
  row.setRange(0, 40);
  clearPixels(row, -5, 3);
  clearPixels(row, 38, 90);
  clearPixels(row, 20, 10);
  EXPECT_EQ(row.getNextSet(0), 4);
  EXPECT_EQ(row.getNextUnset(4), 38);
}

}  // namespace
}  // namespace tavoli::OneD
