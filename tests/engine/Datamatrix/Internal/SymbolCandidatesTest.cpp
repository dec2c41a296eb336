#include "engine/Datamatrix/Internal/SymbolCandidates.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "tests/support/DataMatrixSymbols.h"
#include "tests/support/ModuleRendering.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// Copies `picture`'s dark pixels into `canvas` with its top-left corner at (left, top).
void paste(Common::TBitMatrix& canvas, const Common::TBitMatrix& picture, int left, int top) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.getBit(x, y)) {
        canvas.setBit(left + x, top + y, true);
      }
    }
  }
}

TEST(FindSymbolCandidates, FindsAModuleGridAmongBarsAndRules) {
  Common::TBitMatrix canvas(400, 300);
  // Bars of a linear symbol (changes along the rows only) and rules across the whole picture
  // (one change each way per line) are no module grid.
  for (int x = 220; x < 380; x += 6) {
    canvas.setRegion(x, 40, 3, 120);
  }
  canvas.setRegion(0, 200, 400, 2);
  canvas.setRegion(150, 0, 2, 300);
  const Common::TBitMatrix symbol =
      test::renderModules(test::buildDataMatrixForText(20, 20, "off the centre"), 4, 0);
  paste(canvas, symbol, 30, 100);  // 80 × 80 pixels, centre (70, 140)

  const std::vector<TSymbolCandidate> candidates = findSymbolCandidates(canvas, 8);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_LE(std::abs(candidates[0].x - 70), 8);
  EXPECT_LE(std::abs(candidates[0].y - 140), 8);
  EXPECT_GE(candidates[0].size, 56);
  EXPECT_LE(candidates[0].size, 88);
  // 4 pixels a module, from the density of colour changes (the edge cells see fewer).
  EXPECT_GE(candidates[0].module, 3.0f);
  EXPECT_LE(candidates[0].module, 6.0f);
}

TEST(FindSymbolCandidates, LargestPatchFirstAndNoMoreThanAsked) {
  Common::TBitMatrix canvas(400, 200);
  paste(canvas, test::renderModules(test::buildDataMatrixForText(12, 12, "small"), 4, 0), 20, 60);
  paste(canvas, test::renderModules(test::buildDataMatrixForText(24, 24, "the larger one"), 5, 0),
        220, 30);

  const std::vector<TSymbolCandidate> both = findSymbolCandidates(canvas, 8);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_GT(both[0].x, 200);
  EXPECT_LT(both[1].x, 200);
  const std::vector<TSymbolCandidate> one = findSymbolCandidates(canvas, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].x, both[0].x);
}

TEST(FindSymbolCandidates, CutsARowOfJoinedSymbolsIntoOnePiecePerSymbol) {
  // Five 12 × 12 symbols of 3-pixel modules one module apart join into one patch five times as
  // long as it is high: no single symbol's shape, so the reader of one symbol is offered nothing.
  Common::TBitMatrix canvas(300, 100);
  for (int i = 0; i < 5; ++i) {
    paste(canvas,
          test::renderModules(test::buildDataMatrixForText(12, 12, std::to_string(i)), 3, 0),
          20 + 39 * i, 30);
  }
  EXPECT_TRUE(findSymbolCandidates(canvas, 8).empty());
  const std::vector<TSymbolCandidate> pieces = findSymbolCandidates(canvas, 8, true);
  // Each symbol, 36 pixels wide from x = 20 + 39 · i, holds a piece's centre well inside it.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const int left = 20 + 39 * i;
    EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [left](const TSymbolCandidate& piece) {
      return piece.x >= left + 6 && piece.x < left + 30 && std::abs(piece.y - 48) <= 8;
    }));
  }
  EXPECT_LE(pieces.size(), 6u);
  EXPECT_EQ(findSymbolCandidates(canvas, 3, true).size(), 3u);
}

TEST(FindSymbolCandidates, NothingInPlainOrTinyPictures) {
  EXPECT_TRUE(findSymbolCandidates(Common::TBitMatrix(120, 90), 8).empty());
  Common::TBitMatrix dark(120, 90);
  dark.setRegion(0, 0, 120, 90);
  EXPECT_TRUE(findSymbolCandidates(dark, 8).empty());
  // Less than one cell high: no cell to count in.
  Common::TBitMatrix strip(200, 7);
  for (int x = 0; x < 200; x += 2) {
    strip.setRegion(x, (x / 2) % 7, 1, 1);
  }
  EXPECT_TRUE(findSymbolCandidates(strip, 8).empty());
  EXPECT_TRUE(findSymbolCandidates(Common::TBitMatrix(64, 64), 0).empty());
}

// A label photographed at 12 MP: 16 modules of 15 pixels leave most 8-pixel cells inside the
// symbol without a change one way, so only the coarse cells of a large picture see it whole.
TEST(FindSymbolCandidates, OffersTheWholeSymbolOfLargeModulesInALargePicture) {
  const Common::TBitMatrix symbol =
      test::renderModules(test::buildDataMatrixForText(16, 16, "case-112"), 15, 0);
  const auto covering = [](const std::vector<TSymbolCandidate>& candidates) {
    return std::any_of(candidates.begin(), candidates.end(), [](const TSymbolCandidate& c) {
      return std::abs(c.x - 1120) <= 32 && std::abs(c.y - 1120) <= 32 && c.size >= 200;
    });
  };
  Common::TBitMatrix large(2240, 2240);
  paste(large, symbol, 1000, 1000);  // 240 × 240 pixels, centre (1120, 1120)
  EXPECT_TRUE(covering(findSymbolCandidates(large, 80, true)));
  // The small cells alone, as a picture under 4 MP gets them, see only pieces.
  Common::TBitMatrix small(1600, 1600);
  paste(small, symbol, 1000, 1000);
  EXPECT_FALSE(covering(findSymbolCandidates(small, 80, true)));
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
