/*
 * Checks how showsPrint tells printed modules from plain surfaces, on generated 64 × 64 grey
 * pictures with a little noise. Each case pairs a picture with a module size, because the size
 * matters: an edge between greys 70 and 190 is refused at 2 pixels a module and accepted at 6. The
 * second test pins the answers for patches that run off the picture, are tiny or come without
 * pixels.
 */
#include "engine/Datamatrix/Internal/PatchContrast.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::Datamatrix::Internal {
namespace {

constexpr int kSide = 64;

// A kSide × kSide grey picture: `grey(x, y)` plus noise of up to ±`noise` levels.
std::vector<std::uint8_t> picture(const std::function<int(int, int)>& grey, int noise) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Clamping before the cast stops the noise from wrapping a grey near 0 or 255 round to the
      // other end.
      pixels.push_back(static_cast<std::uint8_t>(std::clamp(grey(x, y) + jitter(random), 0, 255)));
    }
  }
  return pixels;
}

// Modules of `module` pixels in a fixed scatter, `ink` on `paper`.
std::function<int(int, int)> modules(int module, int ink, int paper) {
  return [=](int x, int y) {
    const int cell = (x / module) * 7 + (y / module) * 13;
    // Squares leave 0, 1 or 4 modulo 5, so three residues of five are ink: along the top row the
    // cells 0, 7, 14, 21 and 28 give ink, paper, ink, ink, paper.
    return (cell * cell) % 5 < 2 ? ink : paper;
  };
}

TEST(PatchContrast, TellsModulesFromNoiseAndEdges) {
  struct Case {
    const char* name;
    std::function<int(int, int)> grey;
    float module;
    bool print;
  };

  const std::vector<Case> cases{
      {"modules of 2 pixels", modules(2, 40, 200), 2.0f, true},
      {"faint modules of 3 pixels", modules(3, 120, 150), 3.0f, true},
      {"sensor noise on a plain surface", [](int, int) { return 128; }, 2.0f, false},
      {"an edge between two surfaces", [](int x, int y) { return x + y < kSide ? 70 : 190; }, 2.0f,
       false},
      // Large modules: a patch may be a few modules of the symbol's solid side; contrast rules.
      {"an edge, judged as large modules", [](int x, int) { return x < kSide / 2 ? 70 : 190; },
       6.0f, true},
  };
  const TSymbolCandidate patch{kSide / 2, kSide / 2, 48, 48, 48, 2.0f};
  for (const Case& c : cases) {
    TSymbolCandidate judged = patch;
    judged.module = c.module;
    EXPECT_EQ(showsPrint(picture(c.grey, 4), kSide, kSide, judged), c.print) << c.name;
  }
}

TEST(PatchContrast, PatchesAtThePicturesEdgeOrTooSmallToJudgeAreLeftToTheDetector) {
  const std::vector<std::uint8_t> plain = picture([](int, int) { return 128; }, 4);
  // A 48-pixel patch centred on 60 would reach to 84, past the 64-pixel side.
  EXPECT_FALSE(showsPrint(plain, kSide, kSide, {kSide - 4, kSide - 4, 48, 48, 48, 2.0f}));
  EXPECT_TRUE(showsPrint(plain, kSide, kSide, {10, 10, 4, 4, 4, 2.0f}));
  EXPECT_TRUE(showsPrint({}, kSide, kSide, {10, 10, 48, 48, 48, 2.0f}));
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
