// The library's public face, used as a program outside the engine would: this file includes
// nothing of the engine but <tavoli/ReadBarcodes.h>.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <tavoli/ReadBarcodes.h>

#include <gtest/gtest.h>

#include "tests/support/PgmFile.h"

namespace {

using tavoli::Barcode;
using tavoli::BarcodeFormat;
using tavoli::ImageView;
using tavoli::PixelFormat;
using tavoli::ReaderOptions;

using tavoli::test::GreyPicture;

// A QR Code (4-pixel modules, version 2, drawn at 36..136) beside a Code 128.
GreyPicture labelPicture() {
  // The positions and texts expected by the tests below belong to this one fixture, so changing
  // the picture means changing them too.
  const std::string path = std::string(TAVOLI_FIXTURES_DIR) + "/api/qr-and-code128.pgm";
  std::optional<GreyPicture> picture = tavoli::test::readGreyPgm(path);
  if (!picture) {
    throw std::runtime_error("not a plain 8-bit PGM: " + path);
  }
  return std::move(*picture);
}

// Sorted, so that comparisons do not depend on the order in which symbols are found. Capitals sort
// before small letters, which puts "TAVOLI-128" ahead of "Tavoli reads every symbol".
std::vector<std::string> texts(const std::vector<Barcode>& barcodes) {
  std::vector<std::string> list;
  for (const Barcode& barcode : barcodes) {
    list.push_back(barcode.text);
  }
  std::sort(list.begin(), list.end());
  return list;
}

// Points into the vector passed in, so the result is good only while that vector lives unchanged;
// null when no symbol has the format. With several of one format the first is returned.
const Barcode* find(const std::vector<Barcode>& barcodes, BarcodeFormat format) {
  const auto it = std::find_if(barcodes.begin(), barcodes.end(),
                               [format](const Barcode& b) { return b.format == format; });
  return it == barcodes.end() ? nullptr : &*it;
}

TEST(ReadBarcodesTest, ReadsEverySymbolWithItsOutlineAndMetadata) {
  const GreyPicture picture = labelPicture();
  const std::vector<Barcode> barcodes = tavoli::readBarcodes(
      ImageView(picture.pixels.data(), picture.width, picture.height, PixelFormat::Gray8));
  // Fatal on purpose, as are the null checks below: the later lines dereference what was found.
  ASSERT_EQ(barcodes.size(), 2u);

  const Barcode* qr = find(barcodes, BarcodeFormat::QR_CODE);
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->text, "Tavoli reads every symbol");
  EXPECT_FALSE(qr->bytes.empty());
  EXPECT_EQ(qr->symbologyIdentifier, "]Q1");
  EXPECT_FALSE(qr->ecLevel.empty());
  EXPECT_EQ(qr->orientation, 0);
  // Clockwise from the top left. A version 2 QR Code has 25 modules a side, and 25 times 4 pixels
  // is 100, hence 36 to 136.
  const tavoli::Quadrilateral corners{{{36, 36}, {136, 36}, {136, 136}, {36, 136}}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // The tolerance of 4 pixels is the width of one module.
    EXPECT_NEAR(qr->position[i].x, corners[i].x, 4.0f) << "corner " << i;
    EXPECT_NEAR(qr->position[i].y, corners[i].y, 4.0f) << "corner " << i;
  }

  const Barcode* code128 = find(barcodes, BarcodeFormat::CODE_128);
  ASSERT_NE(code128, nullptr);
  EXPECT_EQ(code128->text, "TAVOLI-128");
  // "]C0" is plain Code 128; GS1 data would give "]C1", which agrees with the gs1 flag being
  // false.
  EXPECT_EQ(code128->symbologyIdentifier, "]C0");
  EXPECT_FALSE(code128->gs1);
  // Left of its top edge to the right: on the rows it was read, inside the drawn bars.
  EXPECT_LT(code128->position[0].x, code128->position[1].x);
  EXPECT_GE(code128->position[0].y, 48.0f);
  EXPECT_LE(code128->position[3].y, 48.0f + 76.0f);
  EXPECT_EQ(code128->points.size(), 2u);
}

// Draws the same grey picture in each pixel format and expects the same texts every time.
TEST(ReadBarcodesTest, EveryPixelLayoutReadsAlike) {
  const GreyPicture grey = labelPicture();
  const std::vector<std::string> expected = {"TAVOLI-128", "Tavoli reads every symbol"};
  for (const PixelFormat format : {PixelFormat::Gray8, PixelFormat::RGB, PixelFormat::RGBA,
                                   PixelFormat::BGR, PixelFormat::BGRA}) {
    const int channels = tavoli::bytesPerPixel(format);
    // Rows padded by 7 bytes, so the stride is honoured rather than assumed.
    const std::ptrdiff_t stride = grey.width * channels + 7;
    // The 7 spare bytes at each row's end stay 0. A reader that ignored the stride would start
    // each row 7 bytes further off than the last and see a slanted picture.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * grey.height), 0);
    for (int y = 0; y < grey.height; ++y) {
      for (int x = 0; x < grey.width; ++x) {
        std::uint8_t* pixel = pixels.data() + y * stride + x * channels;
        // Equal values in all colour channels are grey in either order, so RGB and BGR hold the
        // same picture. In the four-channel formats this also fills the alpha byte, which is then
        // set to opaque.
        std::fill(pixel, pixel + channels,
                  grey.pixels[static_cast<std::size_t>(y * grey.width + x)]);
        if (channels == 4) {
          pixel[format == PixelFormat::RGBA || format == PixelFormat::BGRA ? 3 : 0] = 255;
        }
      }
    }
    const std::vector<Barcode> barcodes =
        tavoli::readBarcodes(ImageView(pixels.data(), grey.width, grey.height, format, stride));
    // The message is the format's number, since the loop would otherwise not show which layout
    // failed.
    EXPECT_EQ(texts(barcodes), expected) << static_cast<int>(format);
  }
}

TEST(ReadBarcodesTest, OptionsChooseFormatsCountAndSize) {
  const GreyPicture picture = labelPicture();
  const ImageView image(picture.pixels.data(), picture.width, picture.height, PixelFormat::Gray8);

  ReaderOptions onlyQr;
  onlyQr.formats = {BarcodeFormat::QR_CODE};
  EXPECT_EQ(texts(tavoli::readBarcodes(image, onlyQr)),
            std::vector<std::string>{"Tavoli reads every symbol"});

  ReaderOptions first;
  // The picture holds two symbols, so a single result shows that the limit took effect. Which of
  // them is returned is left open.
  first.maxSymbols = 1;
  EXPECT_EQ(tavoli::readBarcodes(image, first).size(), 1u);

  ReaderOptions small;
  // One pixel below the picture's real size, the tightest limit that refuses it. A refused picture
  // yields an empty list and no exception.
  small.maxPixels = picture.width * picture.height - 1;
  EXPECT_TRUE(tavoli::readBarcodes(image, small).empty());
}

TEST(ReadBarcodesTest, MisuseThrowsAndEmptyPicturesReadAsNothing) {
  const std::uint8_t pixel = 0;
  EXPECT_THROW(ImageView(&pixel, -1, 1, PixelFormat::Gray8), std::invalid_argument);
  // A null pointer is wrong for a 1 by 1 picture but accepted below for one of 0 by 0, which has
  // no pixels to read.
  EXPECT_THROW(ImageView(nullptr, 1, 1, PixelFormat::Gray8), std::invalid_argument);
  // Two RGB pixels need 6 bytes, so a stride of 5 would make rows overlap.
  EXPECT_THROW(ImageView(&pixel, 2, 1, PixelFormat::RGB, 5), std::invalid_argument);
  EXPECT_TRUE(tavoli::readBarcodes(ImageView(nullptr, 0, 0, PixelFormat::RGB)).empty());
  EXPECT_TRUE(tavoli::readBarcodes(ImageView(&pixel, 1, 1, PixelFormat::Gray8)).empty());

  ReaderOptions charset;
  charset.characterSet = "nonsense";
  // The name is checked even though this picture has no symbol whose text would need it.
  EXPECT_THROW((void)tavoli::readBarcodes(ImageView(&pixel, 1, 1, PixelFormat::Gray8), charset),
               std::invalid_argument);
  charset.characterSet = "ISO-8859-1";
  EXPECT_NO_THROW((void)tavoli::readBarcodes(ImageView(&pixel, 1, 1, PixelFormat::Gray8), charset));
}

TEST(ReadBarcodesTest, SeparateCallsRunOnSeparateThreads) {
  const GreyPicture picture = labelPicture();
  const ImageView image(picture.pixels.data(), picture.width, picture.height, PixelFormat::Gray8);
  // Sized before any thread starts, so the references to its elements stay valid. Each thread
  // writes only its own element and shares just the constant view, so no lock is needed.
  std::vector<std::vector<std::string>> seen(4);
  std::vector<std::thread> threads;
  for (auto& slot : seen) {
    threads.emplace_back([&image, &slot] { slot = texts(tavoli::readBarcodes(image)); });
  }
  // The results may be read only after every join, and a std::thread still joinable at destruction
  // would end the program.
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const auto& slot : seen) {
    EXPECT_EQ(slot, seen.front());
    // Agreement alone would also hold if all four reads had found nothing.
    EXPECT_EQ(slot.size(), 2u);
  }
}

}  // namespace
