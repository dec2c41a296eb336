#include "engine/Pdf417/Internal/CodewordTable.h"

#include <set>

#include <gtest/gtest.h>

namespace tavoli::Pdf417::Internal {
namespace {

TEST(Pdf417CodewordTable, EveryPatternIsAValidCharacterOfItsClusterAndReadsBack) {
  for (int clusterIndex = 0; clusterIndex < 3; ++clusterIndex) {
    std::set<TPattern> seen;
    for (int value = 0; value < kNumberOfCodewords; ++value) {
      const TPattern pattern = patternOfCodeword(value, clusterIndex);
      const std::array<int, 8> widths = widthsOfPattern(pattern);
      ASSERT_EQ(patternOfWidths(widths), pattern) << clusterIndex << " " << value;
      EXPECT_EQ(clusterOfWidths(widths), 3 * clusterIndex) << value;
      EXPECT_EQ(codewordOfPattern(pattern, clusterIndex), value);
      EXPECT_TRUE(seen.insert(pattern).second) << "pattern used twice: " << value;
    }
  }
}

TEST(Pdf417CodewordTable, KnownCharactersAndStrangers) {
  // The first characters of each cluster, as printed in the symbology's tables.
  EXPECT_EQ(codewordOfPattern(patternOfWidths(std::array{3, 1, 1, 1, 1, 1, 3, 6}), 0), 0);
  EXPECT_EQ(codewordOfPattern(patternOfWidths(std::array{4, 1, 1, 1, 1, 1, 4, 4}), 0), 1);
  EXPECT_EQ(codewordOfPattern(patternOfWidths(std::array{5, 1, 1, 1, 1, 1, 2, 5}), 1), 0);
  EXPECT_EQ(codewordOfPattern(patternOfWidths(std::array{2, 1, 1, 1, 1, 1, 5, 5}), 2), 0);
  // A character of cluster 0 is none of cluster 3's.
  EXPECT_EQ(codewordOfPattern(patternOfCodeword(0, 0), 1), -1);
  // Widths that do not add up to 17, or an element wider than 6.
  EXPECT_EQ(patternOfWidths(std::array{3, 1, 1, 1, 1, 1, 3, 5}), 0U);
  EXPECT_EQ(patternOfWidths(std::array{7, 1, 1, 1, 1, 1, 1, 4}), 0U);
  EXPECT_EQ(codewordOfPattern(0, 0), -1);
  EXPECT_EQ(codewordOfPattern(patternOfCodeword(5, 0), 3), -1);
}

}  // namespace
}  // namespace tavoli::Pdf417::Internal
