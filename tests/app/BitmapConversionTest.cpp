/*
 * Checks toQImage and toBitmap, which carry pictures between Qt and the engine's bitmap type. A
 * patterned bitmap goes through both in turn and must come back unchanged. Files opened by Qt must
 * convert to the pixels that the imageio loader gives for the same files. Null and oversized
 * pictures cover the edges of the accepted range.
 */
#include "app/BitmapConversion.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include "imageio/ImageLoader.h"
#include "tests/app/QtPrinters.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::app {
namespace {

TEST(BitmapConversion, KeepsEveryChannelInPlaceBothWays) {
  Platform::TBitmap bitmap(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (std::size_t i = 0; i < bitmap.rowStride(); ++i) {
      // Row 0 starts 1, 8, 15 and row 1 starts 41, 48, 55. No value repeats, so a swapped channel,
      // pixel or row shows up.
      bitmap.ScanLine(y)[i] =
          static_cast<std::uint8_t>(40 * static_cast<std::size_t>(y) + 7 * i + 1);
    }
  }
  const QImage image = toQImage(bitmap);
  ASSERT_EQ(image.size(), QSize(3, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Bytes lie in the order blue, green, red: pixel (1, 0) holds 22, 29, 36 and must reach Qt
      // as red 36, green 29, blue 22.
      const auto bgr = bitmap.ScanLine(y).subspan(static_cast<std::size_t>(3 * x), 3);
      EXPECT_EQ(image.pixelColor(x, y), QColor(bgr[2], bgr[1], bgr[0])) << x << "," << y;
    }
  }
  const Platform::TBitmap back = toBitmap(image);
  ASSERT_EQ(back.Width(), 3);
  ASSERT_EQ(back.Height(), 2);
  EXPECT_TRUE(std::ranges::equal(back.pixels(), bitmap.pixels()));
}

// Pasting a picture and loading the same picture from a file must hand the engine the same
// pixels, transparent ones included.
TEST(BitmapConversion, PastedPictureMatchesTheLoadedFile) {
  for (const char* name : {"png-rgba8.png", "png-greyalpha8.png", "png-palette-trns.png",
                           "png-rgb8.png", "gif-transparent.gif"}) {
    SCOPED_TRACE(name);
    const QString path = QStringLiteral(TAVOLI_FIXTURES_DIR "/images/") + QString::fromLatin1(name);
    const QImage pasted(path);
    ASSERT_FALSE(pasted.isNull());
    const Platform::TBitmap loaded = imageio::loadImageFile(path.toStdString());
    const Platform::TBitmap converted = toBitmap(pasted);
    ASSERT_EQ(converted.Width(), loaded.Width());
    ASSERT_EQ(converted.Height(), loaded.Height());
    EXPECT_TRUE(std::ranges::equal(converted.pixels(), loaded.pixels()));
  }
}

TEST(BitmapConversion, EmptyAndOversizedPictures) {
  EXPECT_TRUE(toQImage(Platform::TBitmap()).isNull());
  // A null image gives a 0 x 0 bitmap instead of an exception.
  const Platform::TBitmap empty = toBitmap(QImage());
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  // One bit per pixel keeps the picture itself small; the side is beyond the engine's limit.
  const QImage wide(static_cast<int>(Platform::kMaxPictureSide) + 1, 1, QImage::Format_Mono);
  // If Qt failed to allocate the image it would be null, and toBitmap would return an empty bitmap
  // without throwing.
  ASSERT_FALSE(wide.isNull());
  test::expectThrowWithText<std::length_error>([&] { static_cast<void>(toBitmap(wide)); },
                                               "picture of 32768 x 1 pixels is too large");
}

}  // namespace
}  // namespace tavoli::app
