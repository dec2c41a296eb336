/*
 * Checks sampleGreyGrid, which reads a module grid from a plane of grey values through a map from
 * module to pixel coordinates. A symbol is rendered, turned into greys and sampled with a matching
 * map; the grid must come back unchanged under uneven light. A map that leaves the picture or a
 * plane that is too short must give an empty optional.
 */
#include "engine/QrCode/Internal/GreyGrid.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/PerspectiveTransform.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode::Internal {
namespace {

// Pixels per module and quiet-zone width in modules. Rendering and moduleMap share both, so the
// map stays aligned with the picture.
constexpr int kScale = 5;
constexpr int kQuiet = 4;

// Maps the square from 0 to side in module units onto the symbol's pixels, skipping the quiet
// zone. For side 29 the corners land at 4 · 5 = 20 and (4 + 29) · 5 = 165.
Common::TPerspectiveTransform moduleMap(int side) {
  const auto near = static_cast<float>(kQuiet * kScale);
  const auto far = static_cast<float>((kQuiet + side) * kScale);
  const auto s = static_cast<float>(side);
  return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      0.0f, 0.0f, s, 0.0f, s, s, 0.0f, s, near, near, far, near, far, far, near, far);
}

// Greys of a printed symbol under a light falling off from left to right: the ink on the lit
// side is lighter than the paper on the shaded side, so no single threshold reads it.
std::vector<std::uint8_t> shaded(const Common::TBitMatrix& picture) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(picture.width()) *
                                 static_cast<std::size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // Light falls from 1.0 at the left edge to about 0.3 at the right, so paper drops from 250
      // to about 76.
      const float light = 1.0f - 0.7f * static_cast<float>(x) / static_cast<float>(picture.width());
      const float paper = 250.0f * light;
      // Ink is a fixed 35 % of the paper value at the same column, so the local contrast ratio is
      // constant while the absolute greys drift.
      const float ink = 0.35f * paper;
      // The plane is stored row by row without padding, the pixel (x, y) at y · width + x.
      grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width()) +
           static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(picture.getBit(x, y) ? ink : paper);
    }
  }
  return grey;
}

TEST(GreyGrid, ReadsModulesAgainstTheirNeighboursUnderUnevenLight) {
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(3, TErrorCorrectionLevel::M(), 5, "UNEVEN LIGHT");
  const Common::TBitMatrix picture = test::renderModules(modules, kScale, kQuiet);
  const std::vector<std::uint8_t> grey = shaded(picture);
  const int side = modules.width();
  const std::optional<Common::TBitMatrix> sampled =
      sampleGreyGrid({grey, picture.width(), picture.height()}, moduleMap(side), side);
  ASSERT_TRUE(sampled);
  EXPECT_TRUE(*sampled == modules) << sampled->ToString();
}

TEST(GreyGrid, RefusesAMapOutsideThePictureAndAShortPlane) {
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(1, TErrorCorrectionLevel::M(), 0, "X");
  const Common::TBitMatrix picture = test::renderModules(modules, kScale, kQuiet);
  const std::vector<std::uint8_t> grey = test::toGray(picture);
  // The picture is (21 + 8) · 5 = 145 pixels square, while this map spreads the modules over 100
  // to 400. The first three columns and rows have their centres inside; from the fourth on they
  // fall outside.
  const Common::TPerspectiveTransform shifted =
      Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
          0.0f, 0.0f, 21.0f, 0.0f, 21.0f, 21.0f, 0.0f, 21.0f, 100.0f, 100.0f, 400.0f, 100.0f,
          400.0f, 400.0f, 100.0f, 400.0f);
  EXPECT_FALSE(sampleGreyGrid({grey, picture.width(), picture.height()}, shifted, 21));
  // Ten bytes stand against the 145 · 145 = 21025 that the stated size needs. The map is a valid
  // one here, so the length alone must cause the refusal.
  const std::vector<std::uint8_t> shortPlane(grey.begin(), grey.begin() + 10);
  EXPECT_FALSE(sampleGreyGrid({shortPlane, picture.width(), picture.height()}, moduleMap(21), 21));
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
