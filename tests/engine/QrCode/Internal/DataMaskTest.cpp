/*
 * Checks the eight QR data masks against drawn patterns, both through the predicate for a single
 * module and through the in-place unmasking of a matrix. Unmasking an empty matrix leaves the mask
 * itself behind, so one drawing serves both checks. A second pass must then bring back the
 * starting matrix.
 */
#include "engine/QrCode/Internal/DataMask.h"

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Exceptions.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::QrCode::Internal {
namespace {

TEST(TDataMask, MasksMatchTheirDefiningPatternsAndUnmaskTwiceRestores) {
  // Rows 0–5, columns 0–5 of each mask drawn as in ISO/IEC 18004 Figure 21 ("#" = inverted).
  const char* const kPatterns[8][6] = {
      {"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"},
      {"######", "......", "######", "......", "######", "......"},
      {"#..#..", "#..#..", "#..#..", "#..#..", "#..#..", "#..#.."},
      {"#..#..", "..#..#", ".#..#.", "#..#..", "..#..#", ".#..#."},
      {"###...", "###...", "...###", "...###", "###...", "###..."},
      {"######", "#.....", "#..#..", "#.#.#.", "#..#..", "#....."},
      {"######", "###...", "##.##.", "#.#.#.", "#.##.#", "#...##"},
      {"#.#.#.", "...###", "#...##", ".#.#.#", "###...", ".###.."},
  };
  for (int reference = 0; reference < 8; ++reference) {
    SCOPED_TRACE(reference);
    const TDataMask& mask = TDataMask::forReference(reference);
    Common::TBitMatrix bits(7);
    // This bit must survive both passes, which shows that unmasking stays within the given
    // dimension.
    bits.setBit(6, 6, true);  // outside the unmasked 6 × 6 area
    mask.unmaskBitMatrix(bits, 6);
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        const bool expected = kPatterns[reference][i][j] == '#';
        EXPECT_EQ(mask.maskAt(i, j), expected) << i << "," << j;
        // maskAt takes row then column, while getBit takes x then y, hence the swapped indices;
        // the striped masks 1 and 2 would expose a mix-up.
        EXPECT_EQ(bits.getBit(j, i), expected) << i << "," << j;
      }
    }
    // Unmasking flips bits, so a second pass undoes the first.
    mask.unmaskBitMatrix(bits, 6);
    Common::TBitMatrix restored(7);
    restored.setBit(6, 6, true);
    EXPECT_EQ(bits, restored);
  }
}

TEST(TDataMask, ForReferenceRefusesOutOfRange) {
  // The nearest values on either side of the valid range 0 to 7.
  for (const int reference : {-1, 8}) {
    SCOPED_TRACE(reference);
    test::expectThrowWithText<EArgumentException>([&] { (void)TDataMask::forReference(reference); },
                                                  "Invalid arguments");
  }
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
