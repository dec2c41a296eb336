#include "engine/Datamatrix/Photo/StrictDark.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli::Datamatrix::Photo {
namespace {

struct TArea {
  int left;
  int top;
  int right;
  int bottom;
  std::uint8_t grey;
};

TEST(StrictDark, KeepsInkClearsAShadedMarginAndTrustsAPlainWindow) {
  // Paper (220) holding a block of ink (30) with a shaded margin (140) along its side, and far
  // from both a plain grey patch (150). The block binarizer's spread threshold (160 here) made
  // all three dark.
  constexpr int kSide = 192;
  const std::vector<TArea> areas{
      {16, 16, 60, 60, 30}, {60, 16, 90, 60, 140}, {128, 128, kSide, kSide, 150}};
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(kSide) * kSide, 220);
  Common::TBitMatrix black(kSide, kSide);
  for (const TArea& area : areas) {
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        grey[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] = area.grey;
      }
    }
    black.setRegion(area.left, area.top, area.right - area.left, area.bottom - area.top);
  }
  const TRGBLuminanceSource source(grey, kSide, kSide, TBitmapFormat::Gray8);

  const struct {
    int x;
    int y;
    bool dark;
    const char* what;
  } probes[] = {{20, 20, true, "ink"},
                {58, 58, true, "ink by the margin"},
                {62, 20, false, "shaded margin"},
                {88, 58, false, "far side of the margin"},
                {180, 180, true, "plain patch"},
                {10, 10, false, "paper"}};

  // Blocks starting further down (and a shift past a block, clamped) judge alike.
  for (const int shift : {0, 16, 31, 40}) {
    const Common::TBitMatrix strict = strictDark(black, source, shift);
    for (const auto& probe : probes) {
      SCOPED_TRACE(std::string(probe.what) + ", blocks shifted by " + std::to_string(shift));
      EXPECT_EQ(strict.getBit(probe.x, probe.y), probe.dark);
    }
  }
}

TEST(StrictDark, ASourceOfAnotherSizeGivesNoDark) {
  Common::TBitMatrix black(64, 64);
  black.setRegion(0, 0, 64, 64);
  const std::vector<std::uint8_t> grey(32 * 32, 0);
  const TRGBLuminanceSource source(grey, 32, 32, TBitmapFormat::Gray8);
  EXPECT_FALSE(strictDark(black, source).getEnclosingRectangle().has_value());
}

}  // namespace
}  // namespace tavoli::Datamatrix::Photo
