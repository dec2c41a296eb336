/*
 * Checks how pixel bytes become the matrix of TRGBLuminanceSource, one grey byte per pixel.
 * CreateFromBitmap reads the scan lines of a platform bitmap, while the constructors take raw
 * bytes with a size and a format, or a size alone. The two ways weigh colours differently: pure
 * red gives 54 through a bitmap but 76 as raw RGB24, so expected values can't be moved from one
 * test to the other. Conversions are compared as whole matrices through matrixOf, refusals by
 * their exact exception text through thrownText.
 */
#include "engine/RGBLuminanceSource.h"

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/Platform/Bitmap.h"
#include "tests/support/ExpectThrow.h"
#include "tests/support/LuminanceBytes.h"

namespace tavoli {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::matrixOf;

// Expected when Unknown can't be resolved, be it for want of pixels or for a count such as 0 or 5
// bytes per pixel. The texts are compared exactly, so this changes together with the thrown
// message.
constexpr std::string_view kUndetermined =
    "The bitmap format could not be determined. Please specify the correct value.";

// The weights add up to 16384, so white stays 255 and a grey keeps its value. The mixed pixel
// tests the rounding: 34820 + 234420 + 236200 = 505440, and 505440 / 16384 = 30.8 must give 30,
// not 31.
TEST(TRGBLuminanceSource, CreateFromBitmapWeighsRedGreenAndBlue) {
  struct Case {
    std::string_view name;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t expected;
  };

  // (3482·R + 11721·G + 1181·B) / 16384, rounded down.
  constexpr Case kCases[] = {
      {"white", 255, 255, 255, 255}, {"red", 255, 0, 0, 54}, {"green", 0, 255, 0, 182},
      {"blue", 0, 0, 255, 18},       {"black", 0, 0, 0, 0},  {"grey", 128, 128, 128, 128},
      {"mixed", 10, 20, 200, 30},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Platform::TBitmap bitmap(1, 1);
    const auto pixel = bitmap.ScanLine(0);
    // A scan line holds blue first and red last; filled the other way round, the red case would
    // give 18 instead of 54.
    pixel[0] = c.blue;
    pixel[1] = c.green;
    pixel[2] = c.red;
    EXPECT_EQ(matrixOf(*TRGBLuminanceSource::CreateFromBitmap(bitmap)), Bytes{c.expected});
  }
}

// Six different greys in a picture that isn't square make swapped rows, mirrored columns or
// exchanged sides show up in the matrix.
TEST(TRGBLuminanceSource, CreateFromBitmapKeepsThePixelLayout) {
  Platform::TBitmap bitmap(3, 2);
  for (int y = 0; y < 2; ++y) {
    const auto line = bitmap.ScanLine(y);
    for (std::size_t x = 0; x < 3; ++x) {
      // A grey of 10·(3y + x) + 10 in every channel comes out unchanged.
      const auto grey = static_cast<std::uint8_t>(10 * (3 * y + static_cast<int>(x)) + 10);
      line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = grey;
    }
  }
  const auto source = TRGBLuminanceSource::CreateFromBitmap(bitmap);
  ASSERT_EQ(source->Width(), 3);
  ASSERT_EQ(source->Height(), 2);
  EXPECT_EQ(matrixOf(*source), (Bytes{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(source->BitmapFormat(), TBitmapFormat::Gray8);
}

// The bytes 255, 0, 0 are red in RGB24 (76) but blue in BGR24 (28). In RGB32 and BGR32 the fourth
// byte, here 77, must not change the result. Alpha costs a little even when opaque: red has L =
// 76, and 255·76 / 256 rounds down to 75.
TEST(TRGBLuminanceSource, RawFormatsConvertByTheirByteOrder) {
  struct Case {
    std::string_view name;
    TBitmapFormat format;
    Bytes pixel;
    std::uint8_t expected;
  };

  // L = (19562·R + 38550·G + 7424·B) / 65536; alpha lays the pixel over white:
  // (A·L) / 256 + (65025 − 255·A) / 256.
  const Case cases[] = {
      {"RGB24 red", TBitmapFormat::RGB24, {255, 0, 0}, 76},
      {"BGR24 blue", TBitmapFormat::BGR24, {255, 0, 0}, 28},
      {"RGB32 green", TBitmapFormat::RGB32, {0, 255, 0, 77}, 149},
      {"BGR32 red", TBitmapFormat::BGR32, {0, 0, 255, 77}, 76},
      {"ARGB32 transparent", TBitmapFormat::ARGB32, {0, 0, 0, 0}, 254},
      {"ARGB32 opaque red", TBitmapFormat::ARGB32, {255, 255, 0, 0}, 75},
      {"BGRA32 half red", TBitmapFormat::BGRA32, {0, 0, 255, 128}, 38 + 126},
      {"RGBA32 opaque white", TBitmapFormat::RGBA32, {255, 255, 255, 255}, 254},
      {"Gray8", TBitmapFormat::Gray8, {77}, 77},
      // 16-bit little-endian pixels with blue in bits 0-4, green 5-9, red 10-14; each 5-bit
      // channel widens by (v·527 + 23) / 64.
      {"RGB565 blue", TBitmapFormat::RGB565, {0x1F, 0x00}, 28},
      {"RGB565 green", TBitmapFormat::RGB565, {0xE0, 0x03}, 149},
      {"RGB565 red", TBitmapFormat::RGB565, {0x00, 0x7C}, 76},
      {"RGB565 mixed", TBitmapFormat::RGB565, {0x10, 0x84}, 17},  // blue 16 → 132, red 1 → 8
  };
  // In the mixed RGB565 case the bytes form 0x8410, whose bit 15 is set but belongs to no channel.
  // The result is (19562·8 + 7424·132) / 65536 = 17.3, so 17.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matrixOf(TRGBLuminanceSource(c.pixel, 1, 1, c.format)), Bytes{c.expected});
  }
}

// The guess is the length divided by the number of pixels, rounded down: 10 bytes for 4 pixels
// give 2, so RGB565. Four bytes are taken as RGB32, so a caller with an alpha channel or blue
// first has to name the format.
TEST(TRGBLuminanceSource, UnknownFormatIsGuessedFromBytesPerPixel) {
  struct Case {
    std::size_t length;
    TBitmapFormat format;
  };

  constexpr Case kCases[] = {{4, TBitmapFormat::Gray8},
                             {8, TBitmapFormat::RGB565},
                             {10, TBitmapFormat::RGB565},  // a trailing odd byte is ignored
                             {12, TBitmapFormat::RGB24},
                             {16, TBitmapFormat::RGB32}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    Bytes raw(c.length);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Multiplying by an odd number keeps these bytes distinct, so a wrong guess can't hide
      // behind repeated values.
      raw[i] = static_cast<std::uint8_t>(37 * i + 11);
    }
    EXPECT_EQ(matrixOf(TRGBLuminanceSource(raw, 2, 2, TBitmapFormat::Unknown)),
              matrixOf(TRGBLuminanceSource(raw, 2, 2, c.format)));
  }
  // 20 / 4 = 5 bytes per pixel fit no format, and below 3 / 4 rounds down to 0.
  EXPECT_EQ(test::thrownText<EArgumentException>(
                [] { TRGBLuminanceSource(Bytes(20), 2, 2, TBitmapFormat::Unknown); }),
            kUndetermined);
  EXPECT_EQ(test::thrownText<EArgumentException>(
                [] { TRGBLuminanceSource(Bytes(3), 2, 2, TBitmapFormat::Unknown); }),
            kUndetermined);
}

// The picture's size fixes the size of the matrix, and the shorter of input and picture ends the
// conversion. Without a format argument the bytes are taken as RGB24.
TEST(TRGBLuminanceSource, ConversionStopsAtTheLastWholePixel) {
  // Five bytes of RGB24 for two pixels: the second is incomplete and stays 0.
  EXPECT_EQ(matrixOf(TRGBLuminanceSource(Bytes{255, 255, 255, 255, 255}, 2, 1)), (Bytes{255, 0}));
  // More pixels than the picture holds: the extra ones are not read.
  EXPECT_EQ(matrixOf(TRGBLuminanceSource(Bytes(9, 255), 2, 1)), (Bytes{255, 255}));
  EXPECT_EQ(matrixOf(TRGBLuminanceSource(Bytes{1, 2, 3}, 2, 1, TBitmapFormat::Gray8)),
            (Bytes{1, 2}));
}

// The sign check has to come before the guess: -2 · -2 = 4 pixels, and 12 / 4 = 3 would otherwise
// pass as RGB24. With zero pixels the guess must be refused before it divides.
TEST(TRGBLuminanceSource, ImpossibleSizesAreRefusedBeforeAnythingIsRead) {
  struct Case {
    std::string_view name;
    std::function<void()> make;
    std::string_view message;
  };

  constexpr std::string_view kNegative = "Width and height must not be negative.";
  const Case cases[] = {
      // With no pixels there are no bytes per pixel to go by.
      {"unknown empty", [] { TRGBLuminanceSource(Bytes(12), 0, 3, TBitmapFormat::Unknown); },
       kUndetermined},
      {"unknown no bytes", [] { TRGBLuminanceSource(Bytes{}, 0, 0, TBitmapFormat::Unknown); },
       kUndetermined},
      {"negative width", [] { TRGBLuminanceSource(-1, 4); }, kNegative},
      {"negative height", [] { TRGBLuminanceSource(4, INT_MIN); }, kNegative},
      {"raw negative", [] { TRGBLuminanceSource(Bytes(12), -2, -2); }, kNegative},
      {"raw unknown negative",
       [] { TRGBLuminanceSource(Bytes(12), -2, -2, TBitmapFormat::Unknown); }, kNegative},
      {"no such format",
       [] { TRGBLuminanceSource(Bytes(4), 1, 1, static_cast<TBitmapFormat>(42)); },
       "The bitmap format isn't supported.42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::thrownText<EArgumentException>(c.make), c.message);
  }
}

// Only the guess needs pixels, so a zero width is fine once the format is named.
TEST(TRGBLuminanceSource, EmptyPicturesAreValidWithAKnownFormat) {
  const TRGBLuminanceSource empty(Bytes{}, 0, 5, TBitmapFormat::RGB24);
  EXPECT_TRUE(empty.Matrix().empty());
  // With nothing converted the source reports Unknown, not the RGB24 it was given.
  EXPECT_EQ(empty.BitmapFormat(), TBitmapFormat::Unknown);
  EXPECT_EQ(TRGBLuminanceSource::CreateFromBitmap(Platform::TBitmap())->Width(), 0);
}

TEST(TRGBLuminanceSource, CropAndRotationKeepTheClass) {
  const auto source =
      std::make_shared<TRGBLuminanceSource>(Bytes{1, 2, 3, 4, 5, 6}, 3, 2, TBitmapFormat::Gray8);
  // Both calls return the base pointer type, so the cast is what shows that the derived picture is
  // still a TRGBLuminanceSource.
  for (const TLuminanceSourcePtr& derived :
       {source->crop(0, 0, 2, 2), source->rotateCounterClockwise()}) {
    const auto* rgb = dynamic_cast<const TRGBLuminanceSource*>(derived.get());
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->BitmapFormat(), TBitmapFormat::Gray8);
  }
  // Cropping and rotating must leave the source's own matrix untouched.
  EXPECT_EQ(matrixOf(*source), (Bytes{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace tavoli
