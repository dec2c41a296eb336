/*
 * Checks on drawn grey windows that printed bars are found and that noise, an edge or a lone line
 * is not taken for them. bars gives the grey of each point of a pattern, and window paints it with
 * noise into a luminance source. The detector is asked either with a whole source or with a
 * callback for parts of rows plus the areas already read, whose bars must not count.
 */
#include "engine/OneD/BarContrast.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RGBLuminanceSource.h"

namespace tavoli::OneD {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 60;

// A grey window whose pixel at (x, y) is `grey(x, y)` plus sensor noise of up to ±`noise`.
TRGBLuminanceSource window(const std::function<int(int, int)>& grey, int noise) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Clamping comes before the cast: grey 2 with a jitter of -3 would otherwise wrap round to
      // 255, a white dot on black.
      pixels.push_back(static_cast<std::uint8_t>(std::clamp(grey(x, y) + jitter(random), 0, 255)));
    }
  }
  return TRGBLuminanceSource(pixels, kWidth, kHeight, TBitmapFormat::Gray8);
}

// Upright bars of 1 to 3 modules of `module` pixels, `ink` and `paper` grey, from a third of the
// way along to two thirds, `rows` rows tall in the middle of the window.
std::function<int(int, int)> bars(int module, int ink, int paper, int rows = kHeight) {
  return [=](int x, int y) {
    const std::string runs = "2112131121";
    const int start = kWidth / 3;
    // The bars fill x from 80 to 159. Both end rows count, so rows = 12 paints rows 24 to 36,
    // which is 13 of them.
    if (x < start || x >= 2 * kWidth / 3 || std::abs(y - kHeight / 2) > rows / 2) {
      return paper;
    }
    int position = (x - start) / module;
    for (std::size_t i = 0;; i = (i + 1) % runs.size()) {
      // Takes runs off the position until it falls inside one: position 2 becomes 0 after the
      // first run of 2, then -1 after the run of 1, so i is 1 and the pixel is paper. The string
      // has an even number of runs, which keeps bars on even i when it repeats.
      position -= runs[i] - '0';
      if (position < 0) {
        return i % 2 == 0 ? ink : paper;
      }
    }
  };
}

TEST(BarContrastTest, TellsBarsFromNoiseAndEdges) {
  struct Case {
    const char* name;
    std::function<int(int, int)> grey;
    int noise;
    bool bars;
  };

  const std::vector<Case> cases{
      {"sharp bars", bars(3, 30, 220), 3, true},
      {"faint bars of two-pixel modules", bars(2, 110, 140), 4, true},
      {"bars a few rows tall", bars(3, 40, 210, 12), 3, true},
      {"plain surface with sensor noise", [](int, int) { return 120; }, 6, false},
      {"an object's edge", [](int x, int) { return x < kWidth / 2 ? 60 : 200; }, 4, false},
      {"a line across the window", [](int x, int) { return x / 4 == kWidth / 8 ? 40 : 200; }, 4,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showsPrintedBars(window(c.grey, c.noise)), c.bars) << c.name;
  }
}

TEST(BarContrastTest, BarsOfSymbolsReadAlreadyAreLeftOut) {
  const TRGBLuminanceSource grey = window(bars(3, 30, 220), 3);
  const TRowPartReader rowPart = [&grey](int y, int from, int count, std::uint8_t* out) {
    std::vector<std::uint8_t> row;
    // The pixels may lie in the local buffer, so they are copied out before it goes away.
    const auto pixels = grey.getRow(y, row);
    std::copy_n(pixels.begin() + from, count, out);
  };
  // The bars lie from a third of the way along to two thirds.
  const auto area = [](float left, float right) {
    Scan::TReadAreas read;
    read.add({Point{left, 0.0f}, Point{right, 0.0f}, Point{right, float(kHeight)},
              Point{left, float(kHeight)}});
    return read;
  };
  // An area from x = 76 covers all the bars; one from x = 120 leaves their left half, which is
  // still enough to count.
  EXPECT_TRUE(showsPrintedBars(kWidth, kHeight, rowPart, Scan::TReadAreas()));
  EXPECT_FALSE(showsPrintedBars(kWidth, kHeight, rowPart, area(kWidth / 3.0f - 4, kWidth)));
  EXPECT_TRUE(showsPrintedBars(kWidth, kHeight, rowPart, area(kWidth / 2.0f, kWidth)));
}

TEST(BarContrastTest, WindowsTooSmallToHoldBarsShowNone) {
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{240, 2}, std::pair{20, 60}}) {
    const std::vector<std::uint8_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    EXPECT_FALSE(showsPrintedBars(TRGBLuminanceSource(pixels, width, height, TBitmapFormat::Gray8)))
        << width << " x " << height;
  }
}

}  // namespace
}  // namespace tavoli::OneD
