// The TIFF, WebP, PAM and PDF loaders, end to end: each fixture in tests/fixtures/formats
// decodes page by page to pictures whose QR Code reads back, and the page and size limits hold.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tavoli/ReadBarcodes.h>

#include <gtest/gtest.h>

#include "imageio/BitmapView.h"
#include "imageio/ImageLoader.h"

namespace tavoli::imageio {
namespace {

// A file that cannot be opened records a failure carrying its name but does not stop the test: the
// caller goes on with an empty vector. Binary mode keeps line-end translation from altering
// picture bytes on platforms that do it.
std::vector<std::uint8_t> readFormatFixture(const std::string& name) {
  std::ifstream in(std::string(TAVOLI_FIXTURES_DIR) + "/formats/" + name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text read on each page, "" where nothing was found.
std::vector<std::string> textsOfPages(const std::string& name, const LoadOptions& options = {}) {
  // Holds one entry for each page delivered so far, which also lets the callback work out the
  // number the next page must have.
  std::vector<std::string> texts;
  decodeImagePages(readFormatFixture(name), options,
                   [&texts](int page, Platform::TBitmap&& bitmap) {
                     // Pages are numbered from 1 and must arrive in order without gaps: on page 3
                     // the vector holds two texts, so 2 + 1 has to match.
                     EXPECT_EQ(page, static_cast<int>(texts.size()) + 1);
                     const std::vector<Barcode> found = readBarcodes(viewOf(bitmap));
                     // A page without a symbol still adds an entry, which keeps each text at its
                     // page's index. Where several symbols are found, just the first one counts.
                     texts.push_back(found.empty() ? std::string() : found.front().text);
                   });
  return texts;
}

TEST(PagedFormats, EveryLayoutDecodesToAReadablePicture) {
  struct Case {
    std::string file;
    std::vector<std::string> pages;
  };

  const Case cases[] = {
      {"qr-g4.tif", {"TAVOLI L"}},
      {"qr-g3.tif", {"TAVOLI M"}},
      // Palette (blank), 16-bit grey, CMYK, RGB with transparent light modules.
      {"pages-4.tif", {"", "TAVOLI M", "TAVOLI Q", "TAVOLI H"}},
      {"qr.webp", {"TAVOLI L"}},
      {"qr-alpha.webp", {"TAVOLI M"}},
      {"qr-grey-alpha-16.pam", {"TAVOLI Q"}},
      {"two-pages.pdf", {"", "TAVOLI H"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Comparing whole vectors checks the number of pages along with their texts, so a dropped or
    // extra blank page fails too.
    EXPECT_EQ(textsOfPages(c.file), c.pages);
  }
}

TEST(PagedFormats, DecodeImageGivesTheFirstPageOnly) {
  // The table above expects no text on this page, so its size identifies it instead.
  const Platform::TBitmap first = decodeImage(readFormatFixture("pages-4.tif"));
  EXPECT_EQ(first.Width(), 60);
  EXPECT_EQ(first.Height(), 40);
}

TEST(PagedFormats, FilesWithMorePagesThanTheLimitAreRefusedBeforeAnyPage) {
  LoadOptions options;
  options.maxPages = 3;

  struct Case {
    std::string file;
    std::string reason;
  };

  const Case cases[] = {
      {"pages-4.tif", "TIFF of 4 pages exceeds the limit of 3 pages"},
      {"two-pages.pdf", "PDF of 2 pages exceeds the limit of 1 pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each limit sits one below the file's page count, 3 for the four TIFF pages and 1 for the two
    // PDF pages, so an off-by-one in the comparison would let the file through.
    options.maxPages = c.file.ends_with(".pdf") ? 1 : 3;
    int pagesSeen = 0;
    try {
      decodeImagePages(readFormatFixture(c.file), options,
                       [&pagesSeen](int, Platform::TBitmap&&) { ++pagesSeen; });
      ADD_FAILURE() << "no error";
    } catch (const EImageLoadError& error) {
      EXPECT_EQ(error.reason(), c.reason);
    }
    // The message alone would not show when the refusal came; a count of 0 proves that the
    // callback had not yet received a page.
    EXPECT_EQ(pagesSeen, 0);
  }
}

TEST(PagedFormats, PdfPagesAreRenderedAtTheAskedResolution) {
  // two-pages.pdf's pages are 120 × 120 and 198 × 198 points.
  LoadOptions options;
  for (const int dpi : {72, 144}) {
    SCOPED_TRACE(dpi);
    options.dpi = dpi;
    std::vector<int> widths;
    decodeImagePages(readFormatFixture("two-pages.pdf"), options,
                     [&widths](int, Platform::TBitmap&& bitmap) {
                       EXPECT_EQ(bitmap.Width(), bitmap.Height());
                       widths.push_back(bitmap.Width());
                     });
    // A point is 1/72 inch, so the sides are 120 and 198 pixels at 72 dpi, and 240 and 396 at 144.
    // Both divisions are exact, which leaves rounding out of the test.
    EXPECT_EQ(widths, (std::vector<int>{120 * dpi / 72, 198 * dpi / 72}));
  }
  // No picture size follows from a resolution of zero, so the loader has to report an error.
  options.dpi = 0;
  EXPECT_THROW((void)decodeImage(readFormatFixture("two-pages.pdf"), options), EImageLoadError);
}

TEST(PagedFormats, DamagedAndOversizedFilesGiveTheirReason) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };

  // Declares two samples of one byte each, with 3 as the highest value; the cases below append the
  // samples.
  const std::string pamHeader = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 3\nENDHDR\n";
  const auto bytesOf = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  // The first sample is in range and the second, 4, is one above the maxval. The length is right,
  // so the value is the single fault.
  std::vector<std::uint8_t> pamOverMaxval = bytesOf(pamHeader + "\x01\x04");
  std::vector<std::uint8_t> webp = readFormatFixture("qr.webp");
  webp.resize(webp.size() / 2);

  // The depth 5 case supplies all five samples, so its depth is at fault and not its length. The
  // 20000 x 20000 case declares 400000000 pixels but has no data at all, so its message appears
  // only if the size limit is checked before the data length.
  const Case cases[] = {
      {"PAM sample above maxval", pamOverMaxval, "invalid PAM data: sample above maxval"},
      {"PAM one sample short", bytesOf(pamHeader + "\x01"), "truncated PAM data"},
      {"PAM without ENDHDR", bytesOf("P7\nWIDTH 2\nHEIGHT 1\n"), "truncated PAM data"},
      {"PAM depth 5", bytesOf("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n12345"),
       "invalid PAM header"},
      {"PAM unknown keyword", bytesOf("P7\nCOLOURS 3\nENDHDR\n"), "invalid PAM header"},
      {"PAM too large", bytesOf("P7\nWIDTH 20000\nHEIGHT 20000\nDEPTH 1\nMAXVAL 255\nENDHDR\n"),
       "picture of 20000 x 20000 pixels exceeds the limit of 100000000 pixels"},
      {"WebP cut in half", webp, "truncated WebP data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)decodeImage(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const EImageLoadError& error) {
      EXPECT_EQ(error.reason(), c.reason);
    }
  }
}

}  // namespace
}  // namespace tavoli::imageio
