#include "imageio/JpegDecoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageio/ImageFixtures.h"

namespace tavoli::imageio {
namespace {

using testing::Bgr;

// Offset of the first segment with marker `code` (the 0xFF byte), walking the segments that
// precede the first scan; npos when it comes later or not at all.
std::size_t findSegment(const std::vector<std::uint8_t>& jpeg, std::uint8_t code) {
  std::size_t at = 2;  // after SOI
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    if (jpeg[at + 1] == code) {
      return at;
    }
    if (jpeg[at + 1] == 0xDA) {
      break;
    }
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  return std::string::npos;
}

TEST(JpegDecoder, EveryVariantDecodesCloseToItsPixels) {
  struct Case {
    std::string file;
    std::function<Bgr(int, int)> expected;
    int tolerance;
  };

  // Flat 8 × 8 blocks at quality 95 come back within a few levels; CMYK goes through one more
  // rounding per channel.
  const Case cases[] = {
      {"jpeg-baseline.jpg", testing::blockColourAt, 4},
      {"jpeg-progressive.jpg", testing::blockColourAt, 4},
      {"jpeg-grey.jpg", testing::blockGreyAt, 2},
      {"jpeg-cmyk.jpg", testing::blockColourAt, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::expectPixels(decodeJpeg(testing::readFixture(c.file), {}), testing::kBlocksWidth,
                          testing::kBlocksHeight, c.expected, c.tolerance);
  }
}

TEST(JpegDecoder, DataEndingBeforeTheEndMarkerIsTruncated) {
  for (const std::string file : {"jpeg-baseline.jpg", "jpeg-progressive.jpg"}) {
    const std::vector<std::uint8_t> bytes = testing::readFixture(file);
    // Inside the header, at the start of the scan data, half way, and just the end marker gone.
    const std::size_t scan = findSegment(bytes, 0xDA);
    const std::size_t cuts[] = {30, scan + 14, bytes.size() / 2, bytes.size() - 2};
    for (const std::size_t cut : cuts) {
      SCOPED_TRACE(file + " cut at " + std::to_string(cut));
      const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
      EXPECT_EQ(testing::refusalOf(decodeJpeg, part), "truncated JPEG data");
    }
  }
}

TEST(JpegDecoder, CorruptHeaderReportsLibjpegsMessage) {
  std::vector<std::uint8_t> bytes = testing::readFixture("jpeg-baseline.jpg");
  const std::size_t frame = findSegment(bytes, 0xC0);
  ASSERT_NE(frame, std::string::npos);
  bytes[frame + 4] = 7;  // sample precision
  EXPECT_EQ(testing::refusalOf(decodeJpeg, bytes),
            "invalid JPEG data: Unsupported JPEG data precision 7");
}

TEST(JpegDecoder, EndlessProgressiveScansAreRefused) {
  // A scan sent again only draws a libjpeg warning, so a small file could make the decoder
  // pass over the whole picture any number of times.
  const std::vector<std::uint8_t> original = testing::readFixture("jpeg-progressive.jpg");
  const std::size_t scan = findSegment(original, 0xDA);
  ASSERT_NE(scan, std::string::npos);
  std::size_t scanEnd = scan + 2 + (std::size_t{original[scan + 2]} << 8 | original[scan + 3]);
  while (!(original[scanEnd] == 0xFF && original[scanEnd + 1] != 0 &&
           (original[scanEnd + 1] < 0xD0 || original[scanEnd + 1] > 0xD7))) {
    ++scanEnd;
  }
  std::vector<std::uint8_t> bytes(original.begin(), original.begin() + static_cast<long>(scanEnd));
  for (int copy = 0; copy < 600; ++copy) {
    bytes.insert(bytes.end(), original.begin() + static_cast<long>(scan),
                 original.begin() + static_cast<long>(scanEnd));
  }
  bytes.insert(bytes.end(), original.begin() + static_cast<long>(scanEnd), original.end());
  EXPECT_EQ(testing::refusalOf(decodeJpeg, bytes), "invalid JPEG data: more than 500 scans");
}

}  // namespace
}  // namespace tavoli::imageio
