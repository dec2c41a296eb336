/*
 * Checks that sampleLuminanceGrid recovers an 18 × 18 symbol from a blurred grey picture, and that
 * it returns nothing for reversed polarity or for a corner off the picture. blurredPicture and
 * symbolCorners share kScale and kMargin, so the drawn modules and the corners handed to the
 * sampler agree. The reading test first shows that its picture is hard, by thresholding the module
 * centres and failing to decode them, then decodes the sampled grid back to the encoded text.
 */
#include "engine/Datamatrix/Internal/LuminanceGrid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/Decoder.h"
#include "engine/DecoderResult.h"
#include "engine/RGBLuminanceSource.h"
#include "tests/support/DataMatrixSymbols.h"

namespace tavoli::Datamatrix::Internal {
namespace {

constexpr int kScale = 3;
constexpr int kMargin = 2;

// The modules drawn kScale pixels each inside a light margin (dark 30, light 220), then blurred
// by a 5-pixel box along rows and along columns, which greys a lone module towards its
// neighbours; `inverted` swaps the two levels.
std::vector<std::uint8_t> blurredPicture(const Common::TBitMatrix& modules, int& side,
                                         bool inverted = false) {
  // Only the width sets the side of the square picture, so the modules must form a square too; 18
  // of them give (18 + 4) · 3 = 66 pixels. `at` reads the side by reference, so it has to be set
  // before the first call.
  side = (modules.width() + 2 * kMargin) * kScale;
  const auto at = [&side](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
           static_cast<std::size_t>(x);
  };
  std::vector<float> levels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Dividing before subtracting the margin keeps the margin's pixels negative: x = 5 gives 1 -
      // 2 = -1, where (5 - 6) / 3 would truncate to module 0.
      const int mx = x / kScale - kMargin;
      const int my = y / kScale - kMargin;
      const bool dark = mx >= 0 && my >= 0 && mx < modules.width() && my < modules.height() &&
                        modules.getBit(mx, my);
      levels[at(x, y)] = dark != inverted ? 30.0f : 220.0f;
    }
  }
  for (const bool alongRows : {true, false}) {
    // Each pass reads `levels` and writes a separate buffer, so no average takes in a pixel
    // already blurred in the same pass; the second pass starts from the first one's result.
    std::vector<float> blurred(levels.size());
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        float sum = 0.0f;
        for (int d = -2; d <= 2; ++d) {
          const int sx = alongRows ? std::clamp(x + d, 0, side - 1) : x;
          const int sy = alongRows ? y : std::clamp(y + d, 0, side - 1);
          sum += levels[at(sx, sy)];
        }
        blurred[at(x, y)] = sum / 5.0f;
      }
    }
    levels = std::move(blurred);
  }
  std::vector<std::uint8_t> gray(levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    gray[i] = static_cast<std::uint8_t>(levels[i] + 0.5f);
  }
  return gray;
}

TOutlineCorners symbolCorners(const Common::TBitMatrix& modules) {
  const auto edge = [](int modulesFromMargin) {
    // These are module boundaries, not centres: for 18 modules the outer edges lie at 6 and 60.
    return static_cast<float>((kMargin + modulesFromMargin) * kScale);
  };
  return {{edge(0), edge(0)},
          {edge(0), edge(modules.height())},
          {edge(modules.width()), edge(modules.height())},
          {edge(modules.width()), edge(0)}};
}

TEST(SampleLuminanceGrid, ReadsModulesThatOneThresholdForTheSymbolLoses) {
  const Common::TBitMatrix modules = test::buildDataMatrixForText(18, 18, "lone modules");
  int side = 0;
  const std::vector<std::uint8_t> gray = blurredPicture(modules, side);
  const auto source = std::make_shared<TRGBLuminanceSource>(gray, side, side, TBitmapFormat::Gray8);
  TDataMatrixDecoder decoder;

  // The blur is strong enough that the module centres against the midpoint of the two levels
  // give a grid past correcting.
  Common::TBitMatrix oneThreshold(18, 18);
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 18; ++x) {
      const std::size_t centre =
          static_cast<std::size_t>((kMargin + y) * kScale + 1) * static_cast<std::size_t>(side) +
          static_cast<std::size_t>((kMargin + x) * kScale + 1);
      // A lone dark module fills 9 of the 25 pixels averaged into its centre, so it ends at 220 -
      // 190 · 9 / 25 = 151.6 and is taken for light here; a lone light one ends at 98.4 and is
      // taken for dark.
      if (gray[centre] < 125) {
        oneThreshold.setBit(x, y, true);
      }
    }
  }
  ASSERT_EQ(decoder.decode(oneThreshold), nullptr);

  const std::optional<Common::TBitMatrix> bits =
      sampleLuminanceGrid(*source, symbolCorners(modules), 18, 18);
  ASSERT_TRUE(bits.has_value());
  const std::unique_ptr<TDecoderResult> decoded = decoder.decode(*bits);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->Text(), "lone modules");
}

TEST(SampleLuminanceGrid, RefusesGridsThatShowNoSymbol) {
  const Common::TBitMatrix modules = test::buildDataMatrixForText(18, 18, "lone modules");
  int side = 0;
  // Light finder edges and dark timing gaps: the wrong polarity.
  const std::vector<std::uint8_t> inverted = blurredPicture(modules, side, true);
  const auto source =
      std::make_shared<TRGBLuminanceSource>(inverted, side, side, TBitmapFormat::Gray8);
  EXPECT_FALSE(sampleLuminanceGrid(*source, symbolCorners(modules), 18, 18).has_value());

  // Corners reaching past the picture's edge.
  TOutlineCorners outside = symbolCorners(modules);
  outside.bottomRight = {static_cast<float>(side) + 20.0f, static_cast<float>(side) + 20.0f};
  EXPECT_FALSE(sampleLuminanceGrid(*source, outside, 18, 18).has_value());
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
