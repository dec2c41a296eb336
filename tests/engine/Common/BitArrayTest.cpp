/*
 * Tests a bit row packed into 32-bit words, mainly where a word-wise shortcut could go wrong: at
 * word boundaries, in empty or full words, and in the padding after the last used bit. Fixed cases
 * state their expected results, and rows from a seeded generator are checked against slow versions
 * that look at one bit at a time through GetBit. SetBit can only turn bits on, so the helpers
 * start from a fresh, clear row.
 */
#include "engine/Common/BitArray.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::Common {
namespace {

// A row of `size` bits with the given ones set.
TBitArray rowWith(int size, std::initializer_list<int> setBits) {
  TBitArray row(size);
  for (const int i : setBits) {
    row.SetBit(i, true);
  }
  return row;
}

std::vector<bool> bitsOf(const TBitArray& row) {
  std::vector<bool> bits;
  for (int i = 0; i < row.Size(); ++i) {
    bits.push_back(row.GetBit(i));
  }
  return bits;
}

// Rows of every size up to 100 with about a third of the bits set (word-skipping paths get
// both empty and full words), from a fixed seed.
std::vector<TBitArray> randomRows() {
  std::mt19937 random(7);
  std::vector<TBitArray> rows;
  for (int size = 1; size <= 100; ++size) {
    TBitArray row(size);
    // Sizes divisible by 3 get about 2 bits in 100 and the others about 40, so long empty
    // stretches occur as well as mixed words.
    const bool sparse = size % 3 == 0;
    for (int i = 0; i < size; ++i) {
      const auto draw = static_cast<std::uint32_t>(random() % 100);
      row.SetBit(i, sparse ? draw < 2 : draw < 40);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(TBitArray, NextSetAndUnsetFindTheDocumentedBits) {
  struct Case {
    std::string_view name;
    TBitArray row;
    bool set;
    int from;
    int expected;
  };

  // Forty bits take two words, leaving 24 padding bits where a search for an unset bit could
  // wrongly stop.
  TBitArray allSet(40);
  allSet.setRange(0, 40);
  const Case cases[] = {
      {"set bit in second word", rowWith(40, {33}), true, 0, 33},
      {"nothing after it", rowWith(40, {33}), true, 34, 40},
      {"unset right after it", rowWith(40, {33}), false, 33, 34},
      {"top bit of a word", rowWith(32, {31}), true, 0, 31},
      {"from at the size", rowWith(40, {33}), true, 40, 40},
      {"from past the size", rowWith(40, {33}), false, 99, 40},
      {"skips empty words", rowWith(200, {150}), true, 3, 150},
      {"padding does not count as unset", allSet, false, 0, 40},
      {"empty row", TBitArray(), true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both searches return the row's size when nothing is found, and a start past the end, such as
    // 99, also gives 40.
    EXPECT_EQ(c.set ? c.row.getNextSet(c.from) : c.row.getNextUnset(c.from), c.expected);
  }
}

TEST(TBitArray, NextSetAndUnsetAgreeWithABitByBitSearch) {
  for (const TBitArray& row : randomRows()) {
    SCOPED_TRACE(row.Size());
    for (int from = 0; from <= row.Size(); ++from) {
      int nextSet = from;
      while (nextSet < row.Size() && !row.GetBit(nextSet)) {
        ++nextSet;
      }
      int nextUnset = from;
      while (nextUnset < row.Size() && row.GetBit(nextUnset)) {
        ++nextUnset;
      }
      ASSERT_EQ(row.getNextSet(from), nextSet) << from;
      ASSERT_EQ(row.getNextUnset(from), nextUnset) << from;
    }
  }
}

TEST(TBitArray, ReverseMirrorsTheUsedBits) {
  // Bit i moves to size - 1 - i, so bit 0 goes to 2 here and to 63 in the next row.
  TBitArray three = rowWith(3, {0});
  three.Reverse();
  EXPECT_EQ(bitsOf(three), (std::vector<bool>{false, false, true}));

  TBitArray sixtyFour = rowWith(64, {0});
  sixtyFour.Reverse();
  EXPECT_EQ(sixtyFour.getNextSet(0), 63);

  for (const TBitArray& original : randomRows()) {
    SCOPED_TRACE(original.Size());
    TBitArray reversed = original;
    reversed.Reverse();
    std::vector<bool> expected = bitsOf(original);
    std::reverse(expected.begin(), expected.end());
    ASSERT_EQ(bitsOf(reversed), expected);
  }
}

TEST(TBitArray, ReverseDropsBitsBeyondTheSize) {
  // Whole-word writes can leave bits past the size set; after reversing they must not land
  // inside the row.
  TBitArray row(40);
  row.setBulk(32, 0xFFFFFF00u);  // bits 40 … 63 lie past the size
  // Bits 32 to 39 are clear, so the row itself is empty. Mirroring all 64 stored bits without
  // dropping the padding would bring bits 40 to 63 down to 0 to 23.
  row.Reverse();
  EXPECT_EQ(row.getNextSet(0), 40);
  EXPECT_EQ(row.Bits()[1], 0u);
}

TEST(TBitArray, SetRangeSetsExactlyTheHalfOpenRange) {
  struct Case {
    int start;
    int ending;
  };

  // The pairs include one whole word (0..32), one bit on either side of a boundary (31..33), three
  // full words (0..96) and an empty range (5..5).
  constexpr Case kCases[] = {{30, 35}, {0, 32}, {31, 33}, {0, 96}, {5, 5}, {33, 34}, {1, 95}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.ending));
    TBitArray row(96);
    row.setRange(c.start, c.ending);
    for (int i = 0; i < 96; ++i) {
      ASSERT_EQ(row.GetBit(i), i >= c.start && i < c.ending) << i;
    }
  }
}

TEST(TBitArray, SetRangeRejectsAReversedRange) {
  TBitArray row(10);
  test::expectThrowWithText<EArgumentException>([&] { row.setRange(6, 5); },
                                                "Start is greater than end");
}

TEST(TBitArray, IsRangeComparesEveryBitOfTheRange) {
  const TBitArray bit3 = rowWith(70, {3});
  TBitArray run = rowWith(70, {});
  run.setRange(20, 50);

  struct Case {
    std::string_view name;
    // A reference, so the rows must outlive the table; both are declared before it.
    const TBitArray& row;
    int start;
    int ending;
    bool value;
    bool expected;
  };

  // The empty range 5..5 holds for true because no bit contradicts it, while the reversed 5..4
  // answers false instead of throwing as setRange does.
  const Case cases[] = {
      {"empty range", bit3, 5, 5, true, true},
      {"reversed range", bit3, 5, 4, false, false},
      {"set bit inside", bit3, 2, 4, false, false},
      {"set bit just outside", bit3, 4, 70, false, true},
      {"run across a word boundary", run, 20, 50, true, true},
      {"one past the run", run, 20, 51, true, false},
      {"one before the run", run, 19, 50, true, false},
      {"clear before the run", run, 0, 20, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.row.isRange(c.start, c.ending, c.value), c.expected);
  }
}

TEST(TBitArray, SetBitFalseLeavesASetBitSet) {
  TBitArray row = rowWith(8, {4});
  row.SetBit(4, false);
  // Passing false changed nothing; clear() is what wipes the bits, and it keeps the size.
  EXPECT_TRUE(row.GetBit(4));
  row.clear();
  EXPECT_FALSE(row.GetBit(4));
  EXPECT_EQ(row.Size(), 8);
}

TEST(TBitArray, AppendBitGrowsAcrossWords) {
  TBitArray row;
  std::vector<bool> expected;
  for (int i = 0; i < 70; ++i) {
    // Bits 30 to 33 all end up set, so a run crosses from the first word into the second.
    const bool bit = i % 3 == 0 || i == 31 || i == 32;
    row.appendBit(bit);
    expected.push_back(bit);
  }
  EXPECT_EQ(row.Size(), 70);
  // 70 bits need three words, and Bits() shows no spare ones.
  EXPECT_EQ(row.Bits().size(), 3u);
  EXPECT_EQ(bitsOf(row), expected);
}

TEST(TBitArray, ConstructorRejectsSizesBelowOne) {
  // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
  // an int. An empty row comes from the default constructor instead.
  for (const int size : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(size);
    test::expectThrowWithText<EArgumentException>([&] { TBitArray row(size); },
                                                  "size must be at least 1.");
  }
}

}  // namespace
}  // namespace tavoli::Common
