/*
 * Checks the PNM decoder on fixture files and on small pictures written out in the code. The
 * fixtures cover plain and raw bitmaps, greymaps and pixmaps, compared with pixel functions that
 * compute the expected colour from x and y. The inline pictures pin down row padding, rounding and
 * the exact reason given for each malformed input.
 */
#include "imageio/PnmDecoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageio/ImageFixtures.h"

namespace tavoli::imageio {
namespace {

using testing::Bgr;

// A literal passed directly ends at its first zero byte, so the inline pictures use no zero
// samples.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(PnmDecoder, EveryKindDecodesToItsExactPixels) {
  // Plain grey with maxval 15 holds (x + 2y) mod 16, which scales by 17.
  const auto maxval15 = [](int x, int y) {
    // The factor is 255 / 15 = 17. At x = 3, y = 7 the sample is 17 mod 16 = 1, giving grey 17; a
    // sample of 15 gives 255.
    return testing::grey((x + 2 * y) % 16 * 17);
  };

  struct Case {
    std::string file;
    std::function<Bgr(int, int)> expected;
  };

  const Case cases[] = {
      {"pnm-p1.pbm", testing::bilevelAt},    {"pnm-p4.pbm", testing::bilevelAt},
      {"pnm-p2-maxval15.pgm", maxval15},     {"pnm-p5.pgm", testing::greyAt},
      {"pnm-p5-16bit.pgm", testing::greyAt}, {"pnm-p3.ppm", testing::colourAt},
      {"pnm-p6.ppm", testing::colourAt},     {"pnm-p6-16bit.ppm", testing::colourAt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::expectPixels(decodePnm(testing::readFixture(c.file), {}), testing::kWidth,
                          testing::kHeight, c.expected);
  }
}

TEST(PnmDecoder, PackedRowsStartOnAByteAndSamplesRoundToNearest) {
  // P4 rows of 10 pixels take two bytes each; the last six bits of each row are padding, set
  // here so that reading them as pixels would show.
  const Platform::TBitmap bilevel =
      decodePnm(bytesOf(std::string("P4\n10 2\n") + "\x80\x3F" + "\x40\xFF"), {});
  testing::expectPixels(bilevel, 10, 2, [](int x, int y) {
    // In the first row 0x80 sets pixel 0, and 0x3F leaves pixels 8 and 9 white. In the second,
    // 0x40 sets pixel 1 and 0xFF sets 8 and 9.
    const bool black = y == 0 ? x == 0 : x == 1 || x >= 8;
    return black ? testing::kBlack : testing::kWhite;
  });
  // With maxval 1000: 2 → 0.51 → 1, 998 → 254.49 → 254, and 1000 → 255.
  const Platform::TBitmap scaled = decodePnm(bytesOf("P2 3 1 1000 2 998 1000"), {});
  // Truncating would turn the first sample into 0, and rounding up would turn the second into 255.
  testing::expectPixels(scaled, 3, 1, [](int x, int) {
    constexpr int kValues[] = {1, 254, 255};
    return testing::grey(kValues[x]);
  });
}

TEST(PnmDecoder, MalformedFilesNameTheirFault) {
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };

  // Apart from the fault it names, a case is kept plausible: both bad maxvals are followed by a
  // sample byte. The raw P6 picture needs 2 x 2 x 3 = 12 bytes and gets 10.
  const Case cases[] = {
      {"letters for a width", "P5 a 2 255\n", "invalid PNM header"},
      {"maxval 0", "P5 1 1 0\n\x01", "invalid PNM header"},
      {"maxval 65536", "P5 1 1 65536\n\x01", "invalid PNM header"},
      {"no space before raw data", "P5 1 1 255", "truncated PNM data"},
      {"header cut short", "P6 4 ", "truncated PNM data"},
      {"raw data cut short", "P6 2 2 255\nabcdefghij", "truncated PNM data"},
      {"plain data cut short", "P2 2 2 255 1 2 3", "truncated PNM data"},
      {"sample above maxval", "P2 2 1 100 50 101", "invalid PNM data: sample above maxval"},
      {"letter among samples", "P3 1 1 255 1 x 3", "invalid PNM data: expected a number"},
      {"plain bit 2", "P1 2 1 0 2", "invalid PNM data: expected 0 or 1"},
      {"zero height", "P5 3 0 255\n", "picture of 3 x 0 pixels is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::refusalOf(decodePnm, bytesOf(c.text)), c.reason);
  }
}

}  // namespace
}  // namespace tavoli::imageio
