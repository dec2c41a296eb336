/*
 * Checks decodeGif on fixtures, on a frame that overhangs its screen, on indices without a colour
 * and on damaged files. A default GifBuilder describes a valid 4 × 3 picture, green all over;
 * tests override single fields and build() writes them without a consistency check. It writes one
 * frame that is not interlaced and has no colour table of its own, so interlacing is covered by a
 * fixture instead. Pixels are compared exactly, and refusals by their full reason text.
 */
#include "imageio/GifDecoder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageio/ImageFixtures.h"

namespace tavoli::imageio {
namespace {

using testing::Bgr;

// Builds a GIF in memory. Pixel data uses 8-bit LZW codes that are all literals (a clear code
// every 200 literals keeps the code width at 9 bits), so any index 0…255 can be written
// whatever the colour table's size.
struct GifBuilder {
  int screenWidth = 4;
  int screenHeight = 3;
  std::vector<Bgr> globalColours{testing::rgb(255, 0, 0), testing::rgb(0, 255, 0)};
  int background = 0;
  // When set, build() puts a graphic control extension naming this index in front of the frame;
  // otherwise none is written.
  std::optional<int> transparent;
  int left = 0;
  int top = 0;
  int width = 4;
  int height = 3;
  // One index per frame pixel, row by row. A test that changes the frame's size and wants a
  // complete picture has to replace this as well.
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(12, 1);

  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int value) {
      out.push_back(static_cast<std::uint8_t>(value & 0xFF));
      out.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    put16(screenWidth);
    put16(screenHeight);
    int tableBits = 0;
    // The format stores table sizes as powers of two, 2 << tableBits entries. Two colours give 0
    // and two entries; three give 1 and four entries, the last filled with black.
    while ((2 << tableBits) < static_cast<int>(globalColours.size())) {
      ++tableBits;
    }
    out.push_back(static_cast<std::uint8_t>(globalColours.empty() ? 0 : 0x80 | tableBits));
    out.push_back(static_cast<std::uint8_t>(background));
    out.push_back(0);
    if (!globalColours.empty()) {
      for (int i = 0; i < (2 << tableBits); ++i) {
        const Bgr c = i < static_cast<int>(globalColours.size())
                          ? globalColours[static_cast<std::size_t>(i)]
                          : testing::kBlack;
        out.insert(out.end(), {static_cast<std::uint8_t>(c.red), static_cast<std::uint8_t>(c.green),
                               static_cast<std::uint8_t>(c.blue)});
      }
    }
    if (transparent) {
      // Four data bytes follow the length: the flag for transparency, a two-byte delay and the
      // index. The block must precede the image descriptor, as it applies to the next frame.
      out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(*transparent), 0});
    }
    out.push_back(0x2C);
    put16(left);
    put16(top);
    put16(width);
    put16(height);
    out.push_back(0);
    out.push_back(8);  // LZW minimum code size
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int bitCount = 0;
    // Packs 9-bit codes lowest bit first. Fewer than 8 bits stay behind after each call, so at
    // most 16 are pending and `bits` cannot overflow.
    auto code = [&](std::uint32_t value) {
      bits |= value << bitCount;
      bitCount += 9;
      while (bitCount >= 8) {
        data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bits >>= 8;
        bitCount -= 8;
      }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
      // A clear code empties the decoder's dictionary, whose first free code is 258. Each literal
      // after the first adds an entry, so 200 literals bring it to 457 at most, below the 512 at
      // which codes would widen to 10 bits.
      if (i % 200 == 0) {
        code(256);
      }
      code(indices[i]);
    }
    // 257 is the end code. The default picture takes 14 codes, clear, twelve literals and end: 126
    // bits, so the last of its 16 bytes is partly filled and has to be flushed below.
    code(257);
    if (bitCount > 0) {
      data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    }
    // Pixel data travels in sub-blocks of at most 255 bytes, each led by its length; the zero byte
    // after the loop ends the chain.
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t size = std::min<std::size_t>(255, data.size() - at);
      out.push_back(static_cast<std::uint8_t>(size));
      out.insert(out.end(), data.begin() + static_cast<long>(at),
                 data.begin() + static_cast<long>(at + size));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
  }
};

TEST(GifDecoder, FixturesDecodeToTheirExactPixels) {
  // In the transparent fixture index 0, otherwise black, is the one expected to show as white.
  const auto transparentBlack = [](int x, int y) {
    return testing::colourIndexAt(x, y) == 0 ? testing::kWhite : testing::colourAt(x, y);
  };

  struct Case {
    std::string file;
    std::function<Bgr(int, int)> expected;
  };

  const Case cases[] = {
      {"gif-plain.gif", testing::colourAt},
      {"gif-interlaced.gif", testing::colourAt},
      {"gif-transparent.gif", transparentBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::expectPixels(decodeGif(testing::readFixture(c.file), {}), testing::kWidth,
                          testing::kHeight, c.expected);
  }
}

TEST(GifDecoder, FrameIsClippedToTheScreenWhoseUncoveredPartTakesTheBackground) {
  GifBuilder gif;
  gif.globalColours = {testing::rgb(255, 0, 0), testing::rgb(0, 255, 0), testing::rgb(0, 0, 255)};
  gif.background = 2;
  gif.left = 2;
  gif.top = 1;
  gif.width = 5;  // reaches three columns and two rows past the 4 × 3 screen
  gif.height = 4;
  gif.indices.assign(20, 0);
  for (int y = 0; y < 4; ++y) {
    // The index data keeps the frame's full width of 5 although two columns are visible. A decoder
    // stepping by the visible width would scatter the green pixels.
    gif.indices[static_cast<std::size_t>(5 * y)] = 1;  // the frame's first column is green
  }
  const auto expected = [](int x, int y) {
    if (x < 2 || y < 1) {
      return testing::rgb(0, 0, 255);
    }
    return x == 2 ? testing::rgb(0, 255, 0) : testing::rgb(255, 0, 0);
  };
  testing::expectPixels(decodeGif(gif.build(), {}), 4, 3, expected);
}

TEST(GifDecoder, IndicesBeyondTheColourTableTakeTheBackground) {
  struct Case {
    std::string name;
    int background;
    Bgr expected;
  };

  const Case cases[] = {
      {"valid background", 1, testing::rgb(0, 255, 0)},
      {"background beyond the table", 7, testing::kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifBuilder gif;
    gif.background = c.background;
    // With a two-colour table, 2 is the first index without an entry and 255 the largest possible.
    // The values land at (1, 0), (2, 0) and (3, 2).
    gif.indices = {0, 200, 2, 0, 0, 0, 0, 0, 0, 0, 0, 255};
    const Platform::TBitmap bitmap = decodeGif(gif.build(), {});
    EXPECT_EQ(testing::pixelAt(bitmap, 0, 0), testing::rgb(255, 0, 0));
    EXPECT_EQ(testing::pixelAt(bitmap, 1, 0), c.expected);
    EXPECT_EQ(testing::pixelAt(bitmap, 2, 0), c.expected);
    EXPECT_EQ(testing::pixelAt(bitmap, 3, 2), c.expected);
  }
}

TEST(GifDecoder, TransparentIndexIsWhiteEvenWhenTheBackgroundIsNot) {
  GifBuilder gif;
  // Background 0 is red, so a decoder that painted transparent pixels with the background would
  // give red at (1, 0).
  gif.background = 0;
  gif.transparent = 1;
  gif.indices = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  const Platform::TBitmap bitmap = decodeGif(gif.build(), {});
  EXPECT_EQ(testing::pixelAt(bitmap, 0, 0), testing::rgb(255, 0, 0));
  EXPECT_EQ(testing::pixelAt(bitmap, 1, 0), testing::kWhite);
}

TEST(GifDecoder, MalformedFilesNameTheirFault) {
  const std::vector<std::uint8_t> valid = GifBuilder().build();
  GifBuilder noTable;
  noTable.globalColours.clear();
  // Six bytes of signature, seven of screen descriptor and two colours of three bytes make 19. The
  // trailer then ends the file properly, so the fault is the absent frame and not a cut.
  std::vector<std::uint8_t> noFrame(valid.begin(), valid.begin() + 19);  // header and table
  noFrame.push_back(0x3B);
  GifBuilder bigFrame;
  // The screen stays 4 × 3 and just 12 indices follow, so the frame's own size must be checked,
  // before its pixel data is found to be too short.
  bigFrame.width = 65000;
  bigFrame.height = 65000;

  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };

  // Dropping six bytes removes the trailer, the end of the sub-blocks and four data bytes, leaving
  // 12 of the 16 that the sub-block announces.
  const Case cases[] = {
      {"cut in the screen descriptor", {valid.begin(), valid.begin() + 9}, "truncated GIF data"},
      {"cut in the pixel data", {valid.begin(), valid.end() - 6}, "truncated GIF data"},
      {"no frame", noFrame, "GIF data holds no picture"},
      {"no colour table", noTable.build(), "GIF picture has no colour table"},
      {"frame beyond the limits", bigFrame.build(),
       "picture of 65000 x 65000 pixels exceeds the limit of 100000000 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::refusalOf(decodeGif, c.bytes), c.reason);
  }
}

}  // namespace
}  // namespace tavoli::imageio
