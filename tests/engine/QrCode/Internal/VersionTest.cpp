/*
 * Checks the QR version tables against figures worked out separately from the symbol's layout. For
 * all forty versions, the block counts, codeword totals and function pattern must agree with
 * dataModulesOf, so an error in one table shows up against the others. Alignment centres, lookup
 * by dimension or number, and the decoding of damaged version information are then tested on their
 * own, mostly at the edges of their ranges.
 */
#include "engine/QrCode/Internal/Version.h"

#include <span>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Exceptions.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::QrCode::Internal {
namespace {

// Ordered from weakest to strongest. The block test relies on this when it expects the data to
// shrink from level to level, and the four columns of the capacity cases are indexed by it.
const TErrorCorrectionLevel* const kLevels[] = {
    &TErrorCorrectionLevel::L(), &TErrorCorrectionLevel::M(), &TErrorCorrectionLevel::Q(),
    &TErrorCorrectionLevel::H()};

int countClear(const Common::TBitMatrix& matrix) {
  int clear = 0;
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      clear += matrix.getBit(x, y) ? 0 : 1;
    }
  }
  return clear;
}

// Data modules of version v counted from the symbol's anatomy (ISO/IEC 18004 §6.3): three
// finder patterns with separators (64 each), format information (31 with the dark module), two
// timing patterns, n² − 3 alignment patterns of 25 modules of which 2(n − 2) cross a timing
// pattern on 5 modules, and two 18-module version-information blocks from version 7.
int dataModulesOf(int v) {
  // Version 7 as an example: d is 45, so 2025 − 192 − 31 − 58 leaves 1744 modules. With n = 3 the
  // alignment patterns take 25 · 6 − 10 = 140 and the version information 36, so 1568 remain, or
  // 196 codewords.
  const int d = 17 + 4 * v;
  int modules = d * d - 3 * 64 - 31 - 2 * (d - 16);
  if (v >= 2) {
    // n is the number of centres along one axis; of the n² crossings, three fall on finder
    // patterns and carry no alignment pattern.
    const int n = v / 7 + 2;
    modules -= 25 * (n * n - 3) - 10 * (n - 2);
  }
  if (v >= 7) {
    modules -= 36;
  }
  return modules;
}

TEST(TVersion, BlocksFillExactlyTheDataModulesOfEveryVersion) {
  for (int number = 1; number <= 40; ++number) {
    SCOPED_TRACE(number);
    const TVersion& version = TVersion::getVersionForNumber(number);
    EXPECT_EQ(version.versionNumber(), number);
    const int dataModules = dataModulesOf(number);
    EXPECT_EQ(countClear(version.buildFunctionPattern()), dataModules);
    // Integer division drops the modules left over: version 2 has 359 data modules, which make 44
    // codewords and 7 spare modules.
    EXPECT_EQ(version.TotalCodewords(), dataModules / 8);
    // Starts from a count of modules, eight times the scale of codewords, so the comparison only
    // bites from the second level on.
    int previousData = dataModules;
    for (const TErrorCorrectionLevel* level : kLevels) {
      SCOPED_TRACE(level->ToString());
      const TVersion::TECBlocks& blocks = version.getECBlocksForLevel(*level);
      int total = 0;
      int data = 0;
      int previousGroupData = 0;
      for (const TVersion::TECB& group : blocks.getECBlocks()) {
        EXPECT_GT(group.count, 0);
        // A second group holds exactly one more data codeword per block.
        if (previousGroupData != 0) {
          EXPECT_EQ(group.dataCodewords, previousGroupData + 1);
        }
        previousGroupData = group.dataCodewords;
        total += group.count * (group.dataCodewords + blocks.ecCodewordsPerBlock());
        data += group.count * group.dataCodewords;
      }
      EXPECT_EQ(total, version.TotalCodewords());
      EXPECT_EQ(blocks.TotalECCodewords(), version.TotalCodewords() - data);
      EXPECT_LT(data, previousData);  // each level protects more than the one before
      previousData = data;
    }
  }
}

TEST(TVersion, DataCapacitiesMatchTheStandard) {
  // Data codewords per level (ISO/IEC 18004 Table 7) for a few versions.
  struct Case {
    int version;
    int data[4];
  };

  constexpr Case kCases[] = {{1, {19, 16, 13, 9}},
                             {5, {108, 86, 62, 46}},
                             {10, {274, 216, 154, 122}},
                             {27, {1468, 1128, 808, 628}},
                             {40, {2956, 2334, 1666, 1276}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.version);
    const TVersion& version = TVersion::getVersionForNumber(c.version);
    for (int level = 0; level < 4; ++level) {
      const TVersion::TECBlocks& blocks = version.getECBlocksForLevel(*kLevels[level]);
      // Version 1 holds 26 codewords, so level L must report 7 for error correction to leave the
      // 19 listed.
      EXPECT_EQ(version.TotalCodewords() - blocks.TotalECCodewords(), c.data[level]);
    }
  }
}

TEST(TVersion, AlignmentCentresAreEvenlySpacedFromSixToTheFarEdge) {
  EXPECT_TRUE(TVersion::getVersionForNumber(1).alignmentPatternCenters().empty());
  for (int number = 2; number <= 40; ++number) {
    SCOPED_TRACE(number);
    const TVersion& version = TVersion::getVersionForNumber(number);
    const std::span<const int> centers = version.alignmentPatternCenters();
    ASSERT_EQ(static_cast<int>(centers.size()), number / 7 + 2);
    EXPECT_EQ(centers.front(), 6);
    EXPECT_EQ(centers.back(), version.DimensionForVersion() - 7);
    // Versions 2 to 6 have two centres and so no step to compare. The gap from 6 to the second
    // centre is left out because it takes up what the equal steps leave over.
    if (centers.size() > 2) {
      const int step = centers[2] - centers[1];
      EXPECT_EQ(step % 2, 0);
      for (std::size_t i = 2; i < centers.size(); ++i) {
        EXPECT_EQ(centers[i] - centers[i - 1], step);
      }
    }
  }
}

TEST(TVersion, ProvisionalVersionFollowsTheDimension) {
  struct Case {
    int dimension;
    int version;  // 0 = none
  };

  // A side is 17 + 4 · version, so 181 would be version 41 and 17 version 0. 22 and 23 fall
  // between two sizes. 1, −3 and −7 fit the formula with versions −4, −5 and −6 and must still
  // give none.
  constexpr Case kCases[] = {{21, 1},  {25, 2}, {177, 40}, {23, 0}, {17, 0},
                             {181, 0}, {1, 0},  {-3, 0},   {-7, 0}, {22, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dimension);
    const TVersion* version = TVersion::getProvisionalVersionForDimension(c.dimension);
    EXPECT_EQ(version == nullptr ? 0 : version->versionNumber(), c.version);
  }
}

TEST(TVersion, GetVersionForNumberRefusesOutOfRange) {
  for (const int number : {0, 41, -1}) {
    SCOPED_TRACE(number);
    test::expectThrowWithText<EArgumentException>(
        [&] { (void)TVersion::getVersionForNumber(number); },
        "version number needs to be between 1 and 40");
  }
}

// Valid version words differ from one another in at least eight bits, so at most one lies within
// three bits of a given word. Flipping a fourth bit puts 7 out of reach, and 0xF000 also flips
// four, which leaves the word four bits from 7 and four from 8.
TEST(TVersion, DecodesVersionInformationWithUpToThreeWrongBits) {
  struct Case {
    std::string_view name;
    int bits;
    int version;  // 0 = none
  };

  // Version 7 is 000111 110010 010100 (ISO/IEC 18004 Annex D), version 40 0x28C69.
  constexpr Case kCases[] = {
      {"exact 7", 0x07C94, 7},
      {"exact 40", 0x28C69, 40},
      {"three bits off", 0x07C94 ^ 0b111, 7},
      {"four bits off", 0x07C94 ^ 0b1111, 0},
      {"equally far from 7 and 8", 0x07C94 ^ 0xF000, 0},
      {"nothing near", 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TVersion* version = TVersion::decodeVersionInformation(c.bits);
    EXPECT_EQ(version == nullptr ? 0 : version->versionNumber(), c.version);
  }
}

TEST(TVersion, FunctionPatternMarksVersionAreasFromVersionSeven) {
  const Common::TBitMatrix v6 = TVersion::getVersionForNumber(6).buildFunctionPattern();
  const Common::TBitMatrix v7 = TVersion::getVersionForNumber(7).buildFunctionPattern();
  const int d6 = 41;
  const int d7 = 45;
  // Version 6 is the last one without version information, so the modules where the areas would
  // begin, at 41 − 11 = 30, must stay clear.
  EXPECT_FALSE(v6.getBit(d6 - 11, 0));
  EXPECT_FALSE(v6.getBit(0, d6 - 11));
  for (int i = 0; i < 6; ++i) {
    // Three modules deep, 34 to 36, ending just before the finder's separator at 37. Swapping the
    // coordinates checks the second area.
    for (int j = d7 - 11; j < d7 - 8; ++j) {
      EXPECT_TRUE(v7.getBit(j, i));
      EXPECT_TRUE(v7.getBit(i, j));
    }
  }
  // The alignment pattern centred at (22, 22) and the one at (38, 6) are marked.
  EXPECT_TRUE(v7.getBit(22, 22));
  EXPECT_TRUE(v7.getBit(40, 4));
  // The 5 × 5 pattern around (22, 22) covers 20 to 24 both ways, so row 19 is the first one
  // outside it.
  EXPECT_FALSE(v7.getBit(20, 19));
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
