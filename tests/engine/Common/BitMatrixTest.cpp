/*
 * Checks the bit matrix through its public calls: bounds, region filling, row exchange, rotation,
 * corner searches, equality, hashing and text. Two helpers build inputs, one from listed
 * coordinates for results worked out by hand, one from a seeded generator for properties checked
 * cell by cell. Many widths exceed 32, so that a row takes more than one 32-bit word and mistakes
 * at a word boundary show up. The tests share no matrix and can run in any order.
 */
#include "engine/Common/BitMatrix.h"

#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::Common {
namespace {

TBitMatrix matrixWith(int width, int height, std::initializer_list<std::pair<int, int>> setBits) {
  TBitMatrix matrix(width, height);
  for (const auto& [x, y] : setBits) {
    matrix.setBit(x, y, true);
  }
  return matrix;
}

// The generator comes by reference, so successive calls continue one sequence; with a fixed seed
// each run sees the same matrices.
TBitMatrix randomMatrix(int width, int height, std::mt19937& random) {
  TBitMatrix matrix(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      matrix.setBit(x, y, random() % 2 == 0);
    }
  }
  return matrix;
}

TEST(TBitMatrix, ConstructorRejectsEmptyDimensions) {
  struct Case {
    int width;
    int height;
  };

  constexpr Case kCases[] = {{0, 1}, {1, 0}, {-1, 5}, {5, INT_MIN}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(test::thrownText<EArgumentException>([&] { TBitMatrix matrix(c.width, c.height); }),
              "Both dimensions must be greater than 0");
  }
  EXPECT_EQ(test::thrownText<EArgumentException>([] { TBitMatrix matrix(0); }),
            "Both dimensions must be greater than 0");
}

TEST(TBitMatrix, GetBitAnswersFalseOutside) {
  TBitMatrix matrix(33, 2);
  EXPECT_EQ(matrix.rowSize(), 2);
  // With every valid bit set, a false answer below cannot come from a blank matrix. Column 40
  // still falls into the spare bits of row 0's second word, so the width has to decide, not the
  // storage.
  matrix.setRegion(0, 0, 33, 2);
  constexpr std::array<std::pair<int, int>, 6> kOutside = {
      {{40, 0}, {-1, 0}, {33, 0}, {0, 2}, {0, -1}, {INT_MAX, INT_MAX}}};
  for (const auto& [x, y] : kOutside) {
    EXPECT_FALSE(matrix.getBit(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(matrix.getBit(32, 1));
}

TEST(TBitMatrix, SetBitFalseClearsAndFlipToggles) {
  TBitMatrix matrix(40, 3);
  matrix.setBit(35, 2, true);
  matrix.setBit(35, 2, false);
  EXPECT_FALSE(matrix.getBit(35, 2));
  matrix.flip(35, 2);
  EXPECT_TRUE(matrix.getBit(35, 2));
  matrix.flip(35, 2);
  EXPECT_FALSE(matrix.getBit(35, 2));
  // Two flips leave the matrix blank again, and a blank matrix has no enclosing rectangle, so a
  // stray bit anywhere would show here.
  EXPECT_FALSE(matrix.getEnclosingRectangle().has_value());
}

TEST(TBitMatrix, SetRegionSetsExactlyTheRectangle) {
  TBitMatrix matrix(70, 10);
  // Columns 30 to 39 straddle the word boundary at 32: two bits in the first word and eight in the
  // second.
  matrix.setRegion(30, 2, 10, 3);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 70; ++x) {
      ASSERT_EQ(matrix.getBit(x, y), x >= 30 && x < 40 && y >= 2 && y < 5) << x << "," << y;
    }
  }
}

TEST(TBitMatrix, SetRegionChecksItsArgumentsInOrder) {
  struct Case {
    std::array<int, 4> region;
    std::string_view message;
  };

  // Several cases break more than one rule, and the message shows which check came first: {-1, 0,
  // 0, 0} also has no size, and {0, 0, 0, 99} is also too tall. In the last case left + width is 1
  // + INT_MAX, which overflows an int, so the fit must be tested without forming that sum in int.
  const Case cases[] = {
      {{-1, 0, 0, 0}, "Left and top must be non-negative"},
      {{0, -1, 99, 99}, "Left and top must be non-negative"},
      {{0, 0, 0, 99}, "Height and width must be at least 1"},
      {{0, 0, 1, 0}, "Height and width must be at least 1"},
      {{0, 0, 34, 1}, "The region must fit inside the matrix"},
      {{32, 0, 2, 1}, "The region must fit inside the matrix"},
      {{0, 1, 1, 2}, "The region must fit inside the matrix"},
      {{1, 0, INT_MAX, 1}, "The region must fit inside the matrix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TBitMatrix matrix(33, 2);
    const std::array<int, 4> r = c.region;
    EXPECT_EQ(
        test::thrownText<EArgumentException>([&] { matrix.setRegion(r[0], r[1], r[2], r[3]); }),
        c.message);
  }
}

TEST(TBitMatrix, GetRowReusesALongEnoughRowAndReplacesAShortOne) {
  const TBitMatrix matrix = matrixWith(40, 2, {{1, 1}, {39, 1}, {5, 0}});

  TBitArray longRow(100);
  // All ones beforehand, so bits that getRow fails to clear would show, including 40 to 99, which
  // lie past the matrix's width.
  longRow.setRange(0, 100);
  const std::uint32_t* storage = longRow.Bits().data();
  TBitArray& same = matrix.getRow(1, longRow);
  EXPECT_EQ(&same, &longRow);
  EXPECT_EQ(longRow.Bits().data(), storage);
  EXPECT_EQ(longRow.Size(), 100);
  EXPECT_EQ(longRow.getNextSet(0), 1);
  EXPECT_EQ(longRow.getNextSet(2), 39);
  // getNextSet answers the row's size when no set bit is left.
  EXPECT_EQ(longRow.getNextSet(40), 100);

  TBitArray shortRow(3);
  // Three bits cannot hold 40 columns. The result is read from shortRow itself, so the replacement
  // has to reach the caller's object.
  matrix.getRow(0, shortRow);
  EXPECT_EQ(shortRow.Size(), 40);
  EXPECT_EQ(shortRow.getNextSet(0), 5);
  EXPECT_EQ(shortRow.getNextSet(6), 40);
}

TEST(TBitMatrix, SetRowWritesOnlyItsRow) {
  TBitMatrix matrix(40, 3);
  TBitArray row(40);
  row.SetBit(0, true);
  row.SetBit(33, true);
  matrix.setRow(1, row);
  EXPECT_EQ(matrix.ToString(), std::string(40, '.') + "\r\n" + "*" + std::string(32, '.') + "*" +
                                   std::string(6, '.') + "\r\n" + std::string(40, '.') + "\r\n");
}

TEST(TBitMatrix, Rotate180MovesEveryBitToTheOppositeCorner) {
  TBitMatrix small = matrixWith(3, 3, {{0, 0}});
  small.Rotate180();
  EXPECT_TRUE(small.Equals(matrixWith(3, 3, {{2, 2}})));

  std::mt19937 random(11);
  // The widths include one that fills its words exactly (64) and ones that leave spare bits (31,
  // 33, 70). With an odd height the middle row has to be reversed onto itself.
  constexpr std::array<std::pair<int, int>, 6> kSizes = {
      {{1, 1}, {33, 5}, {64, 3}, {31, 4}, {70, 1}, {5, 70}}};
  for (const auto& [width, height] : kSizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const TBitMatrix original = randomMatrix(width, height, random);
    TBitMatrix rotated = original.Clone();
    rotated.Rotate180();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(rotated.getBit(width - 1 - x, height - 1 - y), original.getBit(x, y))
            << x << "," << y;
      }
    }
  }
}

TEST(TBitMatrix, CornerSearchesFindTheExtremeBits) {
  struct Case {
    std::string_view name;
    TBitMatrix matrix;
    // Left, top, right − left and bottom − top: the last two are differences, not counts. Bits (3,
    // 4) and (5, 9) give {3, 4, 2, 5}, and a single bit gives 0 and 0.
    std::optional<std::array<int, 4>> rectangle;
    std::optional<std::array<int, 2>> topLeft;
    std::optional<std::array<int, 2>> bottomRight;
  };

  Case cases[] = {
      {"two bits", matrixWith(10, 12, {{3, 4}, {5, 9}}), {{3, 4, 2, 5}}, {{3, 4}}, {{5, 9}}},
      {"one bit", matrixWith(10, 12, {{7, 2}}), {{7, 2, 0, 0}}, {{7, 2}}, {{7, 2}}},
      {"empty", TBitMatrix(10, 12), std::nullopt, std::nullopt, std::nullopt},
      // The corner searches go by storage words, not by the smallest or largest x: the first
      // non-zero word holds (40, 1), the last one (33, 3).
      {"across words",
       matrixWith(70, 4, {{40, 1}, {65, 1}, {2, 3}, {33, 3}}),
       {{2, 1, 63, 2}},
       {{40, 1}},
       {{33, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.matrix.getEnclosingRectangle(), c.rectangle);
    EXPECT_EQ(c.matrix.getTopLeftOnBit(), c.topLeft);
    EXPECT_EQ(c.matrix.getBottomRightOnBit(), c.bottomRight);
  }
}

TEST(TBitMatrix, CloneIsEqualAndIndependent) {
  TBitMatrix original = matrixWith(40, 3, {{1, 1}, {35, 2}});
  TBitMatrix copy = original.Clone();
  EXPECT_TRUE(copy == original);
  EXPECT_EQ(copy.GetHashCode(), original.GetHashCode());
  copy.flip(0, 0);
  EXPECT_FALSE(copy.Equals(original));
  EXPECT_FALSE(original.getBit(0, 0));
  // Same words, other shape.
  EXPECT_FALSE(TBitMatrix(32, 2).Equals(TBitMatrix(31, 2)));
  EXPECT_FALSE(TBitMatrix(32, 2).Equals(TBitMatrix(64, 1)));
}

TEST(TBitMatrix, HashWrapsInThirtyTwoBits) {
  // 1 × 1: h = 1, 31 + 1 = 32, 32·31 + 1 = 993, 993·31 + 1 = 30784, then the word 0.
  EXPECT_EQ(TBitMatrix(1, 1).GetHashCode(), 30784 * 31);
  // 32 × 1 gives 984096 before its word; 984096·31 = 30506976.
  TBitMatrix full(32, 1);
  // The 32 goes in twice: 32, 32·31 + 32 = 1024, 1024·31 + 1 = 31745, 31745·31 + 1 = 984096.
  full.setRegion(0, 0, 32, 1);
  EXPECT_EQ(full.GetHashCode(), 30506976 - 1);  // + 0xFFFFFFFF wraps to − 1
  // Column 31 is the word's highest bit, 0x80000000. The sum 2177990624 exceeds the largest 32-bit
  // int and wraps to −2116976672.
  const TBitMatrix topBit = matrixWith(32, 1, {{31, 0}});
  EXPECT_EQ(topBit.GetHashCode(), static_cast<std::int32_t>(30506976u + 0x80000000u));
  EXPECT_LT(topBit.GetHashCode(), 0);
}

TEST(TBitMatrix, ToStringMarksSetBitsWithStars) {
  EXPECT_EQ(matrixWith(2, 1, {{1, 0}}).ToString(), ".*\r\n");
}

TEST(TBitMatrix, ToBitmapIsNotImplemented) {
  test::expectThrowWithText<ENotImplementedException>(
      [] { TBitMatrix(2, 2).ToBitmap(); }, "Converting to bitmap is not implemented yet!");
}

}  // namespace
}  // namespace tavoli::Common
