/*
 * Checks format sniffing, decoding from memory, and reading from files and streams, together with
 * the size limits and error texts. Fixtures are fed in whole, cut short, or with a false size
 * patched into their header by withDeclaredSize, so that a small file claims a huge or empty
 * picture. The random and truncated inputs may fail with EImageLoadError but with no other
 * exception. The last tests go through loadImageFile and readImageStream, where the error also
 * carries the name of its source.
 */
#include "imageio/ImageLoader.h"

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageio/ImageFixtures.h"

namespace tavoli::imageio {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// Overwrites `size` bytes in place from `at` on, in either byte order. The range must already
// exist, since the vector is not grown.
void putBytes(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size,
              bool bigEndian) {
  for (int i = 0; i < size; ++i) {
    const int shift = 8 * (bigEndian ? size - 1 - i : i);
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
  }
}

// The fixture `file` with its declared size replaced, where each format keeps it.
std::vector<std::uint8_t> withDeclaredSize(const std::string& file, std::uint32_t width,
                                           std::uint32_t height) {
  // The sniffed format, not the file name, picks the offsets, so the fixture's leading bytes must
  // be intact. Nothing but the size fields changes: pixel data and the PNG chunk checksum keep
  // their old values, and the size has to be refused before either is found not to match.
  std::vector<std::uint8_t> bytes = testing::readFixture(file);
  switch (sniffFormat(bytes)) {
    case ImageFormat::Png:  // IHDR
      // The eight-byte signature and the chunk's length and type come first, which puts the width
      // at 16.
      putBytes(bytes, 16, width, 4, true);
      putBytes(bytes, 20, height, 4, true);
      break;
    case ImageFormat::Bmp:  // BITMAPINFOHEADER
      // The 14-byte file header and the four-byte header size come first. Unlike PNG, the fields
      // are little-endian.
      putBytes(bytes, 18, width, 4, false);
      putBytes(bytes, 22, height, 4, false);
      break;
    case ImageFormat::Gif:  // logical screen
      // Two-byte fields hold at most 65535; a larger number would lose its high bits here without
      // notice.
      putBytes(bytes, 6, width, 2, false);
      putBytes(bytes, 8, height, 2, false);
      break;
    case ImageFormat::Jpeg: {  // the baseline frame header, found among the segments
      // Starts behind the two-byte start marker. The fixture must contain a baseline frame header
      // (0xC0), because nothing else ends the search.
      std::size_t at = 2;
      while (bytes[at + 1] != 0xC0) {
        // A segment's length counts its own two bytes but not the marker, hence the extra 2: a
        // length of 16 moves on by 18.
        at += 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
      }
      // Marker, length and one byte of sample precision take five bytes, then the height comes
      // before the width.
      putBytes(bytes, at + 5, height, 2, true);
      putBytes(bytes, at + 7, width, 2, true);
      break;
    }
    default:
      ADD_FAILURE() << file;
  }
  return bytes;
}

TEST(ImageLoader, FormatIsSniffedFromTheMagicNumber) {
  struct Case {
    std::string_view bytes;
    ImageFormat expected;
  };

  // Accepted signatures stand next to near misses, such as a PNG signature one byte short or a P6
  // with no white space after it. Entries with zero bytes give their length explicitly, because a
  // string_view made from a plain literal ends at the first zero.
  const Case cases[] = {
      {"\xFF\xD8\xFF\xE0", ImageFormat::Jpeg},
      {"\xFF\xD8\xFE", ImageFormat::Unknown},
      {"\x89PNG\r\n\x1A\n", ImageFormat::Png},
      {"\x89PNG\r\n\x1A", ImageFormat::Unknown},
      {"GIF87a", ImageFormat::Gif},
      {"GIF89a", ImageFormat::Gif},
      {"GIF88a", ImageFormat::Unknown},
      {"BM", ImageFormat::Bmp},
      {"P1\n", ImageFormat::Pnm},
      {"P6 ", ImageFormat::Pnm},
      {"P7\n", ImageFormat::Pam},
      {"P8\n", ImageFormat::Unknown},
      {std::string_view("II*\0", 4), ImageFormat::Tiff},
      {std::string_view("MM\0*", 4), ImageFormat::Tiff},
      {std::string_view("II+\0", 4), ImageFormat::Tiff},
      {std::string_view("II*", 3), ImageFormat::Unknown},
      {std::string_view("RIFF\x10\0\0\0WEBPVP8L", 16), ImageFormat::WebP},
      {std::string_view("RIFF\x10\0\0\0WAVEfmt ", 16), ImageFormat::Unknown},
      {"%PDF-1.4", ImageFormat::Pdf},
      {"%PDF", ImageFormat::Unknown},
      {"P6", ImageFormat::Unknown},
      {"Plain text", ImageFormat::Unknown},
      {"", ImageFormat::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(sniffFormat(bytesOf(c.bytes)), c.expected);
  }
}

TEST(ImageLoader, DecodesEveryFormatFromMemory) {
  const std::string files[] = {"jpeg-baseline.jpg", "png-rgb8.png", "gif-plain.gif", "bmp-24.bmp",
                               "pnm-p6.ppm"};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const Platform::TBitmap bitmap = decodeImage(testing::readFixture(file));
    EXPECT_GT(bitmap.Width(), 0);
    // Three bytes per pixel and nothing more: the pixel buffer has no padding between rows, even
    // where the file format pads them.
    EXPECT_EQ(bitmap.pixels().size(),
              std::size_t{3} * static_cast<std::size_t>(bitmap.Width() * bitmap.Height()));
  }
}

TEST(ImageLoader, EmptyAndUnknownDataAreRefused) {
  // Empty input has its own message, so it must be recognised before the format is looked at.
  EXPECT_EQ(testing::refusalOf(decodeImage, {}), "empty file");
  EXPECT_EQ(testing::refusalOf(decodeImage, bytesOf("Hello")),
            "not a JPEG, PNG, GIF, BMP, PNM, TIFF, WebP or PDF picture");
}

TEST(ImageLoader, DeclaredSizesBeyondTheLimitsAreRefusedBeforeDecoding) {
  const std::string tooMany = "exceeds the limit of 100000000 pixels";
  const std::string tooWide = "exceeds the limit of 32767 pixels per side";

  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };

  // The 100000 and 65000 squares break both limits and are expected to name the pixel count, so
  // that check comes first; 40000 x 10 is just 400000 pixels and fails on its side alone. JPEG and
  // GIF use 65000 because their size fields have 16 bits. Both squares overflow a signed 32-bit
  // product, 65000 x 65000 being 4225000000. A JPEG of width 0 is refused with the JPEG library's
  // own wording instead of the common one.
  const Case cases[] = {
      {withDeclaredSize("png-rgb8.png", 100000, 100000),
       "picture of 100000 x 100000 pixels " + tooMany},
      {withDeclaredSize("bmp-24.bmp", 100000, 100000),
       "picture of 100000 x 100000 pixels " + tooMany},
      {bytesOf("P6 100000 100000 255\n"), "picture of 100000 x 100000 pixels " + tooMany},
      {withDeclaredSize("png-rgb8.png", 65000, 65000),
       "picture of 65000 x 65000 pixels " + tooMany},
      {withDeclaredSize("jpeg-baseline.jpg", 65000, 65000),
       "picture of 65000 x 65000 pixels " + tooMany},
      {withDeclaredSize("gif-plain.gif", 65000, 65000),
       "picture of 65000 x 65000 pixels " + tooMany},
      {withDeclaredSize("png-rgb8.png", 40000, 10), "picture of 40000 x 10 pixels " + tooWide},
      {withDeclaredSize("bmp-24.bmp", 10, 40000), "picture of 10 x 40000 pixels " + tooWide},
      {withDeclaredSize("jpeg-baseline.jpg", 40000, 10), "picture of 40000 x 10 pixels " + tooWide},
      {withDeclaredSize("gif-plain.gif", 40000, 10), "picture of 40000 x 10 pixels " + tooWide},
      {bytesOf("P5 40000 10 255\n"), "picture of 40000 x 10 pixels " + tooWide},
      {withDeclaredSize("png-rgb8.png", 0, 6), "picture of 0 x 6 pixels is empty"},
      {withDeclaredSize("bmp-24.bmp", 0, 6), "picture of 0 x 6 pixels is empty"},
      {withDeclaredSize("gif-plain.gif", 0, 6), "picture of 0 x 6 pixels is empty"},
      {bytesOf("P5 0 6 255\n"), "picture of 0 x 6 pixels is empty"},
      {withDeclaredSize("jpeg-baseline.jpg", 0, 16),
       "invalid JPEG data: Empty JPEG image (DNL not supported)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(testing::refusalOf(decodeImage, c.bytes), c.reason);
  }
}

TEST(ImageLoader, MaxPixelsOptionIsHonoured) {
  struct Case {
    std::string file;
    std::int64_t pixels;
  };

  // The numbers are the exact pixel counts of the fixtures, 24 × 16 and 8 × 6.
  const Case cases[] = {{"jpeg-baseline.jpg", 24 * 16},
                        {"png-rgb8.png", 48},
                        {"gif-plain.gif", 48},
                        {"bmp-24.bmp", 48},
                        {"pnm-p5.pgm", 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = testing::readFixture(c.file);
    // The limit is inclusive: a picture of exactly maxPixels decodes, and one pixel less in the
    // option refuses it with the lowered number in the message.
    EXPECT_NO_THROW((void)decodeImage(bytes, {.maxPixels = c.pixels}));
    const std::string reason = testing::refusalOf(decodeImage, bytes, {.maxPixels = c.pixels - 1});
    EXPECT_NE(reason.find("exceeds the limit of " + std::to_string(c.pixels - 1) + " pixels"),
              std::string::npos)
        << reason;
  }
}

TEST(ImageLoader, RandomBytesBehindAMagicNumberFailCleanly) {
  const std::string_view magics[] = {"\xFF\xD8\xFF", "\x89PNG\r\n\x1A\n", "GIF89a", "BM", "P6\n"};
  // The fixed seed gives the same bytes on every run, as the standard defines this generator's
  // output. Adding or reordering magics changes the input of those after it.
  std::mt19937 random(20240611);
  for (const std::string_view magic : magics) {
    SCOPED_TRACE(magic);
    for (int trial = 0; trial < 50; ++trial) {
      std::vector<std::uint8_t> bytes = bytesOf(magic);
      // Between 1 and 400 random bytes follow the magic.
      const std::size_t length = 1 + random() % 400;
      for (std::size_t i = 0; i < length; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(random() >> 24));
      }
      // An input that happened to decode would fail here too, so the test relies on none of the
      // 250 seeded inputs being a readable picture.
      EXPECT_THROW((void)decodeImage(bytes), EImageLoadError);
    }
  }
}

TEST(ImageLoader, EveryPrefixOfEveryFixtureFailsCleanlyOrDecodesWhole) {
  // Cuts at every byte reach each decoder's error paths; the sanitizer build checks that none
  // reads out of bounds or leaks. A few cuts decode, like a PNG missing only its end chunk.
  const std::string files[] = {"jpeg-baseline.jpg", "jpeg-progressive.jpg", "jpeg-cmyk.jpg",
                               "jpeg-exif-6.jpg",   "png-interlaced.png",   "png-palette-trns.png",
                               "png-rgb16.png",     "gif-interlaced.gif",   "gif-transparent.gif",
                               "bmp-4.bmp",         "bmp-v5-alpha.bmp",     "pnm-p3.ppm",
                               "pnm-p6-16bit.ppm"};
  for (const std::string& file : files) {
    const std::vector<std::uint8_t> bytes = testing::readFixture(file);
    // Decoded outside the try block, so a fixture that does not load whole fails the test instead
    // of counting as a clean refusal.
    const Platform::TBitmap whole = decodeImage(bytes);
    // Starts at 1 because empty input is tested separately, and stops one byte short of the whole
    // file.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(file + " cut at " + std::to_string(cut));
      try {
        const Platform::TBitmap part =
            decodeImage(std::span<const std::uint8_t>(bytes.data(), cut));
        // A cut that still decodes must keep the full dimensions; its pixels are not compared.
        EXPECT_EQ(part.Width(), whole.Width());
        EXPECT_EQ(part.Height(), whole.Height());
      } catch (const EImageLoadError& error) {
        // Other exception types are not caught here and so fail the test.
        EXPECT_FALSE(error.reason().empty());
      }
    }
  }
}

TEST(ImageLoader, FileErrorsNameTheFile) {
  const std::string missing = testing::fixturePath("no-such-picture.png");
  try {
    (void)loadImageFile(missing);
    FAIL() << "no error";
  } catch (const EImageLoadError& error) {
    EXPECT_EQ(error.file(), missing);
    // The part after the colon is the system's own text for a missing file. what() is the file
    // name, a colon and this reason.
    EXPECT_EQ(error.reason(), "cannot open file: No such file or directory");
    EXPECT_EQ(std::string(error.what()), missing + ": cannot open file: No such file or directory");
  }
  // An empty name leaves the path of the images folder itself, with its trailing slash, which the
  // message must repeat unchanged.
  const std::string folder = testing::fixturePath("");
  try {
    (void)loadImageFile(folder);
    FAIL() << "no error";
  } catch (const EImageLoadError& error) {
    EXPECT_EQ(std::string(error.what()), folder + ": is a directory");
  }
  // The script exists and can be read, so the failure comes from its content; the decoder's reason
  // has to arrive with the file name in front.
  const std::string notPicture = testing::fixturePath("make-fixtures.sh");
  try {
    (void)loadImageFile(notPicture);
    FAIL() << "no error";
  } catch (const EImageLoadError& error) {
    EXPECT_EQ(std::string(error.what()),
              notPicture + ": not a JPEG, PNG, GIF, BMP, PNM, TIFF, WebP or PDF picture");
  }
}

TEST(ImageLoader, FilesAndStreamsLargerThanTheByteLimitAreRefused) {
  const std::string file = testing::fixturePath("png-rgb8.png");
  const std::vector<std::uint8_t> bytes = testing::readFixture("png-rgb8.png");
  const auto size = static_cast<std::int64_t>(bytes.size());
  // The byte limit is inclusive as well: a file of exactly that size loads.
  EXPECT_EQ(loadImageFile(file, {.maxFileBytes = size}).Width(), testing::kWidth);
  try {
    (void)loadImageFile(file, {.maxFileBytes = size - 1});
    FAIL() << "no error";
  } catch (const EImageLoadError& error) {
    // For a file the message gives the actual size, while the stream message below names just the
    // limit.
    EXPECT_EQ(error.reason(), "file of " + std::to_string(size) + " bytes exceeds the limit of " +
                                  std::to_string(size - 1) + " bytes");
  }
  std::istringstream fits(std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(readImageStream(fits, "-", {.maxFileBytes = size}).Height(), testing::kHeight);
  // Reading uses up a stream, so the second attempt needs a fresh one over the same bytes.
  std::istringstream tooLong(std::string(bytes.begin(), bytes.end()));
  try {
    (void)readImageStream(tooLong, "-", {.maxFileBytes = size - 1});
    FAIL() << "no error";
  } catch (const EImageLoadError& error) {
    EXPECT_EQ(std::string(error.what()),
              "-: input exceeds the limit of " + std::to_string(size - 1) + " bytes");
  }
}

TEST(ImageLoader, StreamErrorsCarryTheGivenName) {
  // A stream that ends at once is reported like empty data in memory, with the caller's name in
  // file() and in front of the reason.
  std::istringstream empty;
  try {
    (void)readImageStream(empty, "<stdin>");
    FAIL() << "no error";
  } catch (const EImageLoadError& error) {
    EXPECT_EQ(error.file(), "<stdin>");
    EXPECT_EQ(std::string(error.what()), "<stdin>: empty file");
  }
}

}  // namespace
}  // namespace tavoli::imageio
