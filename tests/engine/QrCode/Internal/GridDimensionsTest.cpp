#include "engine/QrCode/Internal/GridDimensions.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/QrCode/Internal/Detector.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/QrCode/Internal/FormatProbe.h"
#include "engine/ResultPointImplementation.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode::Internal {
namespace {

constexpr int kScale = 6;
constexpr int kQuiet = 4;

float centre(int module) {
  return static_cast<float>((kQuiet + module) * kScale) + 0.5f * static_cast<float>(kScale);
}

// A version 5 symbol (37 modules) whose module size is misjudged by the amounts a blurred or
// bleeding print gives: the true side is still offered, and both format copies read there.
TEST(GridDimensions, OffersTheTrueSideWhenTheModuleSizeIsOff) {
  const Common::TBitMatrix picture = test::renderModules(
      test::buildQrModulesForBytes(5, TErrorCorrectionLevel::M(), 3, "GRID-DIMENSIONS"), kScale,
      kQuiet);
  const TResultPoint topLeft(centre(3), centre(3));
  const TResultPoint topRight(centre(33), centre(3));
  const TResultPoint bottomLeft(centre(3), centre(33));
  const TDetector detector(picture);
  for (const float misjudged : {1.0f, 0.87f, 1.15f}) {
    SCOPED_TRACE(misjudged);
    const TGridDimensions dimensions = gridDimensions(detector, topLeft, topRight, bottomLeft,
                                                      misjudged * static_cast<float>(kScale));
    ASSERT_GT(dimensions.count, 0u);
    const auto end = dimensions.sides.begin() + static_cast<std::ptrdiff_t>(dimensions.count);
    EXPECT_NE(std::find(dimensions.sides.begin(), end, 37), end);
    for (auto side = dimensions.sides.begin(); side != end; ++side) {
      EXPECT_EQ(*side % 4, 1);
      EXPECT_GE(*side, 21);
      EXPECT_LE(*side, 177);
    }
  }
  EXPECT_EQ(gridDimensions(detector, topLeft, topRight, bottomLeft, kScale).sides[0], 37);
  EXPECT_EQ(formatInformationDistance(picture, topLeft, topRight, bottomLeft, 37), 0);
  // Both copies lie beside finder patterns, so a larger side reads them nearly as well; a
  // smaller one stretches the grid past them.
  EXPECT_GT(formatInformationDistance(picture, topLeft, topRight, bottomLeft, 33), 2);
}

TEST(GridDimensions, OffersNothingForPatternsTooFarApartForAnySymbol) {
  const Common::TBitMatrix picture(64, 64);
  const TDetector detector(picture);
  const TResultPoint topLeft(0.0f, 0.0f);
  const TResultPoint topRight(5000.0f, 0.0f);
  const TResultPoint bottomLeft(0.0f, 5000.0f);
  EXPECT_EQ(gridDimensions(detector, topLeft, topRight, bottomLeft, 2.0f).count, 0u);
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
