/*
 * Checks decodeBmp against stored fixtures, against 2 × 2 pictures assembled in memory and against
 * damaged files. A test sets the fields it cares about in a BmpBuilder, and build() turns them
 * into file bytes without checking that they agree, so an invalid combination is as easy to write
 * as a valid one. Decoded pictures go through expectPixels, which compares them from the top left
 * pixel on, while damaged input goes through refusalOf, whose reason text has to match word for
 * word.
 */
#include "imageio/BmpDecoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageio/ImageFixtures.h"

namespace tavoli::imageio {
namespace {

using testing::Bgr;

// Appends the low `size` bytes of value, lowest first: 0x07E0 with size 2 becomes E0 07. A size
// above 4 would shift past the 32 bits of value.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

// A BMP file with a 40-byte header (or a 12-byte OS/2 one), optional masks after it, a palette
// and the given rows, each padded to four bytes, stored in the order given.
struct BmpBuilder {
  std::int32_t width = 2;
  // Positive means the first stored row is the bottom one, negative means it is the top one. The
  // unsigned cast in build() writes -2 as FE FF FF FF.
  std::int32_t height = 2;
  std::uint16_t bitsPerPixel = 24;
  // The tests use 0 for plain pixels, 1 for run-length encoding and 3 for bit fields. The 12-byte
  // header has no place for it, so it is ignored there.
  std::uint32_t compression = 0;
  bool coreHeader = false;
  std::vector<std::uint32_t> masks;
  std::vector<Bgr> palette;
  std::vector<std::vector<std::uint8_t>> rows;

  // Header block and pixels are built separately because the file header in front of them stores
  // the total size and the pixel offset, which are known only when both are complete.
  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> info;
    if (coreHeader) {
      putLe(info, 12, 4);
      putLe(info, static_cast<std::uint32_t>(width), 2);
      putLe(info, static_cast<std::uint32_t>(height), 2);
      putLe(info, 1, 2);
      putLe(info, bitsPerPixel, 2);
    } else {
      putLe(info, 40, 4);
      putLe(info, static_cast<std::uint32_t>(width), 4);
      putLe(info, static_cast<std::uint32_t>(height), 4);
      putLe(info, 1, 2);
      putLe(info, bitsPerPixel, 2);
      putLe(info, compression, 4);
      putLe(info, 0, 4);  // image size
      putLe(info, 0, 4);  // horizontal resolution
      putLe(info, 0, 4);  // vertical resolution
      // Declares as many colours as are really written, so a palette can be shorter than the bit
      // depth allows: two colours at 4 bits leave indices 2 to 15 without an entry.
      putLe(info, static_cast<std::uint32_t>(palette.size()), 4);
      putLe(info, 0, 4);
    }
    for (const std::uint32_t mask : masks) {
      putLe(info, mask, 4);
    }
    for (const Bgr& c : palette) {
      info.insert(info.end(),
                  {static_cast<std::uint8_t>(c.blue), static_cast<std::uint8_t>(c.green),
                   static_cast<std::uint8_t>(c.red)});
      // Entries are four bytes long after the 40-byte header but three after the 12-byte one.
      if (!coreHeader) {
        info.push_back(0);
      }
    }
    std::vector<std::uint8_t> pixels;
    for (const std::vector<std::uint8_t>& row : rows) {
      pixels.insert(pixels.end(), row.begin(), row.end());
      // Rounding up the total pads just the row added, since the earlier rows already end on a
      // multiple of four: 6 bytes become 8, then 14 become 16.
      pixels.resize((pixels.size() + 3) / 4 * 4);
    }
    std::vector<std::uint8_t> out{'B', 'M'};
    putLe(out, static_cast<std::uint32_t>(14 + info.size() + pixels.size()), 4);
    putLe(out, 0, 4);
    // The pixel offset: 54 without masks and palette, 62 with a two-colour palette of four-byte
    // entries.
    putLe(out, static_cast<std::uint32_t>(14 + info.size()), 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

TEST(BmpDecoder, FixturesDecodeToTheirExactPixels) {
  const auto colourOverWhite = [](int x, int y) {
    return testing::overWhiteAt(x, y, testing::colourAt(x, y));
  };

  struct Case {
    std::string file;
    std::function<Bgr(int, int)> expected;
  };

  const Case cases[] = {
      {"bmp-24.bmp", testing::colourAt},     {"bmp-8.bmp", testing::colourAt},
      {"bmp-4.bmp", testing::colourAt},      {"bmp-1.bmp", testing::bilevelAt},
      {"bmp-32-alpha.bmp", colourOverWhite}, {"bmp-v5-alpha.bmp", colourOverWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::expectPixels(decodeBmp(testing::readFixture(c.file), {}), testing::kWidth,
                          testing::kHeight, c.expected);
  }
}

TEST(BmpDecoder, CraftedLayoutsDecodeToTheirPixels) {
  const Bgr red = testing::rgb(255, 0, 0);
  const Bgr green = testing::rgb(0, 255, 0);
  const Bgr blue = testing::rgb(0, 0, 255);
  const Bgr white = testing::kWhite;

  struct Case {
    std::string name;
    BmpBuilder bmp;
    std::vector<Bgr> expected;  // 2 × 2, top row first
  };

  // Both pictures store the same bytes, blue first in each pixel: red and green, then blue and
  // white. The sign of the height alone swaps the expected rows.
  BmpBuilder topDown;
  topDown.height = -2;
  topDown.rows = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}};
  BmpBuilder bottomUp = topDown;
  bottomUp.height = 2;
  BmpBuilder rgb565;  // 5-6-5 bit fields, stored as red, green, blue masks
  rgb565.bitsPerPixel = 16;
  rgb565.compression = 3;
  rgb565.masks = {0xF800, 0x07E0, 0x001F};
  rgb565.rows = {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0xFF, 0xFF}};
  BmpBuilder rgb555;  // the 16-bit default without masks
  rgb555.bitsPerPixel = 16;
  // The words are 0x7C00, 0x03E0, 0x001F and 0x7FFF, five bits per colour with the top bit unused.
  rgb555.rows = {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0x00, 0xFF, 0x7F}};
  BmpBuilder zeroAlpha;  // a fourth byte left zero everywhere means opaque
  zeroAlpha.bitsPerPixel = 32;
  zeroAlpha.rows = {{0, 0, 255, 0, 0, 255, 0, 0}, {255, 0, 0, 0, 255, 255, 255, 0}};
  // One nonzero alpha byte makes alpha count for the whole picture: the red pixel is opaque, and
  // the other three, still at 0, turn white.
  BmpBuilder halfAlpha = zeroAlpha;
  halfAlpha.rows[0][3] = 255;
  BmpBuilder core;  // OS/2 header with three-byte palette entries
  core.coreHeader = true;
  core.bitsPerPixel = 1;
  core.palette = {red, green};
  // The highest bit is the leftmost pixel: 0x40 starts with 01, red then green, and 0x80 with 10,
  // green then red. The second row is the top one.
  core.rows = {{0x40}, {0x80}};
  BmpBuilder shortPalette;  // index 3 lies beyond a two-colour palette
  shortPalette.bitsPerPixel = 4;
  shortPalette.palette = {red, green};
  // The high half of a byte is the left pixel, so 0x13 holds indices 1 and 3. The missing colour 3
  // is expected as black.
  shortPalette.rows = {{0x13}, {0x01}};
  const Case cases[] = {
      {"top-down", topDown, {red, green, blue, white}},
      {"bottom-up", bottomUp, {blue, white, red, green}},
      {"16-bit 565 bit fields", rgb565, {blue, white, red, green}},
      {"16-bit 555", rgb555, {blue, white, red, green}},
      {"32-bit with zero alpha", zeroAlpha, {blue, white, red, green}},
      {"32-bit with alpha", halfAlpha, {white, white, red, white}},
      {"OS/2 1-bit", core, {green, red, red, green}},
      {"index beyond the palette", shortPalette, {red, green, green, testing::kBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::TBitmap bitmap = decodeBmp(c.bmp.build(), {});
    testing::expectPixels(bitmap, 2, 2, [&](int x, int y) {
      return c.expected[static_cast<std::size_t>(2 * y + x)];
    });
  }
}

TEST(BmpDecoder, MalformedFilesNameTheirFault) {
  BmpBuilder valid;
  valid.rows = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}};
  const std::vector<std::uint8_t> bytes = valid.build();
  // The rows still hold 24-bit data in these variants, which does not matter because the header
  // alone has to get them refused.
  BmpBuilder rle = valid;
  rle.bitsPerPixel = 8;
  rle.compression = 1;
  BmpBuilder depth = valid;
  depth.bitsPerPixel = 2;
  BmpBuilder fieldsOn8Bits = valid;
  fieldsOn8Bits.bitsPerPixel = 8;
  fieldsOn8Bits.compression = 3;
  std::vector<std::uint8_t> oddHeader = bytes;
  // Byte 14 is the low byte of the info header's own size, 40 in the valid file.
  oddHeader[14] = 41;
  std::vector<std::uint8_t> pixelsBeforeHeader = bytes;
  // Byte 10 is the low byte of the pixel offset. Lowering it from 54 to 20 points into the info
  // header, which spans bytes 14 to 53.
  pixelsBeforeHeader[10] = 20;

  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };

  // The valid file has 70 bytes. Dropping four removes the last row's two padding bytes and also
  // two bytes of its white pixel, so real pixel data is missing.
  const Case cases[] = {
      {"file header only", {bytes.begin(), bytes.begin() + 14}, "truncated BMP data"},
      {"cut in the info header", {bytes.begin(), bytes.begin() + 30}, "truncated BMP data"},
      {"cut in the last row", {bytes.begin(), bytes.end() - 4}, "truncated BMP data"},
      {"run-length encoded", rle.build(), "unsupported BMP compression: run-length encoded"},
      {"2 bits per pixel", depth.build(), "unsupported BMP bit depth 2"},
      {"bit fields on 8 bits", fieldsOn8Bits.build(), "invalid BMP header"},
      {"41-byte header", oddHeader, "unsupported BMP header of 41 bytes"},
      {"pixels inside the header", pixelsBeforeHeader, "invalid BMP header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::refusalOf(decodeBmp, c.bytes), c.reason);
  }
}

}  // namespace
}  // namespace tavoli::imageio
