/*
 * Exercises the public picture-loading calls on fixture files: visiting the pages of a TIFF,
 * loading a single picture, and the errors for a missing file, bytes that are no picture and a
 * picture over the pixel limit.
 */
#include "tavoli/ImageIO.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tavoli/ReadBarcodes.h"

namespace tavoli {
namespace {

const std::string kFormats = TAVOLI_FIXTURES_DIR "/formats/";

TEST(ImageIO, EveryPageIsVisitedInOrderAndReads) {
  std::vector<int> pages;
  std::vector<std::string> texts;
  forEachPage(kFormats + "pages-4.tif", [&](const Image& image) {
    pages.push_back(image.page);
    // Three bytes a pixel with no padding between rows.
    EXPECT_EQ(image.pixels.size(), std::size_t{3} * static_cast<std::size_t>(image.width) *
                                       static_cast<std::size_t>(image.height));
    const std::vector<Barcode> found = readBarcodes(image.view());
    // A page without a symbol adds an empty string, which keeps texts in step with pages; page 1
    // is such a page.
    texts.push_back(found.empty() ? "" : found.front().text);
  });
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(texts, (std::vector<std::string>{"", "TAVOLI M", "TAVOLI Q", "TAVOLI H"}));

  const Image first = loadImage(kFormats + "pages-4.tif");
  EXPECT_EQ(first.page, 1);
  EXPECT_EQ(first.width, 60);
}

TEST(ImageIO, FailuresAreImageLoadErrorsNamingTheFile) {
  const std::string missing = kFormats + "no-such-file.png";
  try {
    (void)loadImage(missing);
    ADD_FAILURE() << "no error";
  } catch (const ImageLoadError& error) {
    EXPECT_EQ(std::string(error.what()), missing + ": cannot open file: No such file or directory");
  }
  const std::vector<std::uint8_t> text{'t', 'e', 'x', 't'};
  EXPECT_THROW((void)decodeImage(text), ImageLoadError);
  ImageLoadOptions small;
  // Low enough that the fixture must exceed it, though the file itself is sound.
  small.maxPixels = 100;
  EXPECT_THROW((void)loadImage(kFormats + "qr.webp", small), ImageLoadError);
}

}  // namespace
}  // namespace tavoli
