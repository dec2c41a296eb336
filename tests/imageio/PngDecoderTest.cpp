#include "imageio/PngDecoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageio/ImageFixtures.h"

namespace tavoli::imageio {
namespace {

using testing::Bgr;

// Palette entry 0 is fully transparent, entry 2 at alpha 51, the rest opaque.
Bgr paletteOverWhiteAt(int x, int y) {
  const Bgr colour = testing::colourAt(x, y);
  switch (testing::colourIndexAt(x, y)) {
    case 0:
      return testing::kWhite;
    case 2:
      return {colour.blue / 5 + 204, colour.green / 5 + 204, colour.red / 5 + 204};
    default:
      return colour;
  }
}

TEST(PngDecoder, EveryVariantDecodesToItsExactPixels) {
  struct Case {
    std::string file;
    std::function<Bgr(int, int)> expected;
  };

  const auto colourOverWhite = [](int x, int y) {
    return testing::overWhiteAt(x, y, testing::colourAt(x, y));
  };
  const auto greyOverWhite = [](int x, int y) {
    return testing::overWhiteAt(x, y, testing::greyAt(x, y));
  };
  const Case cases[] = {
      {"png-rgb8.png", testing::colourAt},          {"png-rgba8.png", colourOverWhite},
      {"png-grey8.png", testing::greyAt},           {"png-greyalpha8.png", greyOverWhite},
      {"png-palette-trns.png", paletteOverWhiteAt}, {"png-grey1.png", testing::bilevelAt},
      {"png-grey16.png", testing::greyAt},          {"png-rgb16.png", testing::colourAt},
      {"png-interlaced.png", testing::colourAt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = testing::readFixture(c.file);
    testing::expectPixels(decodePng(bytes, {}), testing::kWidth, testing::kHeight, c.expected);
  }
}

TEST(PngDecoder, DataEndingBeforeThePixelsIsTruncated) {
  const std::vector<std::uint8_t> bytes = testing::readFixture("png-interlaced.png");
  // After the signature, inside IHDR, inside the pixel data, and without the CRC of the last
  // data chunk (the end chunk is 12 bytes).
  const std::size_t cuts[] = {8, 20, bytes.size() / 2, bytes.size() - 13};
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_EQ(testing::refusalOf(decodePng, part), "truncated PNG data");
  }
}

TEST(PngDecoder, CorruptDataReportsLibpngsMessage) {
  std::vector<std::uint8_t> bytes = testing::readFixture("png-rgb8.png");
  bytes[24] = 7;  // a bit depth PNG does not have; IHDR's CRC no longer matches
  EXPECT_EQ(testing::refusalOf(decodePng, bytes), "invalid PNG data: IHDR: CRC error");
}

TEST(PngDecoder, FileTooShortForItsDeclaredPixelsIsRefusedBeforeDecoding) {
  // 10000 × 10000 grey pixels are 100 MB, within the pixel limit; deflate cannot squeeze them
  // into a file of under a hundred bytes.
  std::vector<std::uint8_t> bytes = testing::readFixture("png-grey8.png");
  const std::uint8_t size[] = {0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10};
  std::copy(std::begin(size), std::end(size), bytes.begin() + 16);
  EXPECT_EQ(testing::refusalOf(decodePng, bytes), "truncated PNG data");
}

}  // namespace
}  // namespace tavoli::imageio
