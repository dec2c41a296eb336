#include "engine/QrCode/Internal/FinderPatternFinder.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/DecodeHints.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/ResultPoint.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode::Internal {
namespace {

TEST(TFinderPatternFinder, RatioTestAllowsHalfAModulePerRun) {
  struct Case {
    std::string_view name;
    TFinderPatternFinder::TStateCount counts;
    bool expected;
  };

  constexpr Case kCases[] = {
      {"exact", {1, 1, 3, 1, 1}, true},
      {"doubled", {2, 2, 6, 2, 2}, true},
      {"slightly uneven", {3, 4, 10, 3, 4}, true},
      {"total below 7", {1, 1, 1, 1, 1}, false},
      // |1095 − 512| = 583 is not below 3 · 182 = 546.
      {"centre too thin", {2, 2, 2, 2, 2}, false},
      {"a zero run", {0, 2, 6, 2, 2}, false},
      {"outer run too wide", {4, 2, 6, 2, 2}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TFinderPatternFinder::isFinderRatio(c.counts), c.expected);
  }
}

TEST(TFinderPatternFinder, FindsTheThreeCentresInOrderAndMergesSightings) {
  // Version 2 at 5 pixels a module with a 4-module quiet zone: the centres lie 7.5 modules
  // from the picture's edge on the near side and 7.5 + 18 on the far side.
  const Common::TBitMatrix picture = test::renderModules(
      test::buildQrModulesForBytes(2, TErrorCorrectionLevel::M(), 0, "finder"), 5, 4);
  std::vector<IResultPointPtr> reported;
  TFinderPatternFinder finder(picture,
                              [&](const IResultPointPtr& point) { reported.push_back(point); });
  const auto info = finder.find(nullptr);
  ASSERT_TRUE(info);
  const float near = 7.5f * 5;
  const float far = (7.5f + 18) * 5;
  EXPECT_NEAR(info->bottomLeft()->x(), near, 1.0f);
  EXPECT_NEAR(info->bottomLeft()->y(), far, 1.0f);
  EXPECT_NEAR(info->topLeft()->x(), near, 1.0f);
  EXPECT_NEAR(info->topLeft()->y(), near, 1.0f);
  EXPECT_NEAR(info->topRight()->x(), far, 1.0f);
  EXPECT_NEAR(info->topRight()->y(), near, 1.0f);
  EXPECT_NEAR(info->topLeft()->estimatedModuleSize(), 5.0f, 0.3f);
  // Every finder pattern is crossed by several sampled rows, but each is one candidate.
  ASSERT_EQ(finder.possibleCenters().size(), 3u);
  EXPECT_EQ(reported.size(), 3u);
  for (const IFinderPatternPtr& center : finder.possibleCenters()) {
    EXPECT_GE(center->count(), 2);
  }
}

TEST(TFinderPatternFinder, FindAllKeepsEveryPatternOfEverySymbolUpToTheCap) {
  // Three symbols in a row: find() stops once three centres agree, findAll reads to the end.
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(1, TErrorCorrectionLevel::L(), 0, "all");
  Common::TBitMatrix picture(3 * 29 * 4, 29 * 4);
  for (int i = 0; i < 3; ++i) {
    (void)test::drawModules(picture, modules, 4.0f, 0.0f,
                            static_cast<float>((29 * i + 14) * 4) + 2.0f, 58.0f);
  }
  TFinderPatternFinder all(picture);
  const std::vector<IFinderPatternPtr>& centers = all.findAll(3);
  ASSERT_EQ(centers.size(), 9u);
  for (const IFinderPatternPtr& center : centers) {
    EXPECT_NEAR(center->estimatedModuleSize(), 4.0f, 0.3f);
    EXPECT_GE(center->count(), 2);
  }
  TFinderPatternFinder capped(picture);
  EXPECT_EQ(capped.findAll(3, 4).size(), 4u);
}

TEST(TFinderPatternFinder, TwoPatternsAreNotEnough) {
  Common::TBitMatrix modules =
      test::buildQrModulesForBytes(1, TErrorCorrectionLevel::M(), 0, "two");
  // Wipe the top-right finder pattern.
  for (int y = 0; y < 7; ++y) {
    for (int x = 14; x < 21; ++x) {
      modules.setBit(x, y, false);
    }
  }
  const Common::TBitMatrix picture = test::renderModules(modules, 4, 4);
  TFinderPatternFinder finder(picture);
  EXPECT_FALSE(finder.find(nullptr));
}

TEST(TFinderPatternFinder, TryHarderSamplesEveryThirdRowOfATallPicture) {
  // A 1 × 1-module finder pattern at 1 pixel a module is only 3 rows high at its core: in a
  // picture 600 rows high the default step (3 · 600 / 388 = 4) can miss it, while TRY_HARDER
  // scans every third row. Three patterns at rows 300 … 306.
  Common::TBitMatrix picture(60, 600);
  const auto drawFinder = [&](int left, int top) {
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 7; ++x) {
        const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
        const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
        picture.setBit(left + x, top + y, ring || core);
      }
    }
  };
  drawFinder(5, 299);
  drawFinder(30, 299);
  drawFinder(5, 330);
  TDecodeHints hints;
  hints.put(TDecodeHintType::TRY_HARDER);
  TFinderPatternFinder harder(picture);
  const auto info = harder.find(&hints);
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->topLeft()->x(), 8.5f, 0.6f);
  EXPECT_NEAR(info->topLeft()->y(), 302.5f, 0.6f);
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
