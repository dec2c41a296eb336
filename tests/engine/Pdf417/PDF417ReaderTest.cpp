#include "engine/Pdf417/PDF417Reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/Pdf417/Internal/CodewordTable.h"
#include "engine/Pdf417/PDF417SymbolReader.h"
#include "engine/ResultMetaData.h"
#include "tests/support/LinearSymbols.h"
#include "tests/support/Pdf417Symbols.h"

namespace tavoli::Pdf417 {
namespace {

// "Tavoli PDF417 test" in text compaction, as zint writes it.
const std::vector<int> kData = {597, 21, 431, 266, 868, 453, 178, 121, 236, 829, 138, 599};
const std::string kText = "Tavoli PDF417 test";

std::string read(const Platform::TBitmap& picture) {
  const auto image = test::binaryBitmapOf(picture);
  TPDF417Reader reader;
  const auto result = reader.decode(*image, nullptr);
  return result ? result->text() : std::string("<none>");
}

TEST(TPDF417Reader, ReadsSymbolsOfEveryShape) {
  const struct {
    int columns;
    int ecLevel;
    int moduleWidth;
    int rowHeight;
    bool compact;
    bool upsideDown;
  } cases[] = {
      {1, 0, 2, 6, false, false},  {2, 2, 2, 6, false, false}, {5, 4, 3, 9, false, false},
      {12, 1, 2, 4, false, false}, {3, 3, 2, 6, true, false},  {4, 2, 2, 6, false, true},
      {2, 5, 1, 3, false, false},  {6, 8, 2, 6, false, false},
  };

  for (const auto& c : cases) {
    const std::vector<int> codewords = test::pdf417Codewords(kData, c.columns, c.ecLevel);
    const auto rows = test::pdf417Rows(codewords, c.columns, c.ecLevel, c.compact);
    EXPECT_EQ(read(test::renderPdf417(rows, c.moduleWidth, c.rowHeight, 20, c.upsideDown)), kText)
        << c.columns << " columns, level " << c.ecLevel << ", module " << c.moduleWidth
        << (c.compact ? ", compact" : "") << (c.upsideDown ? ", upside down" : "");
  }
}

// Codeword k of the rows replaced by another valid character of its row's cluster.
void replaceCodeword(std::vector<std::string>& rows, int columns, int k, int value) {
  const int row = k / columns;
  const std::size_t at = static_cast<std::size_t>(17 * (2 + k % columns));
  const Internal::TPattern pattern = Internal::patternOfCodeword(value, row % 3);
  for (int bit = 16; bit >= 0; --bit) {
    rows[static_cast<std::size_t>(row)][at + static_cast<std::size_t>(16 - bit)] =
        ((pattern >> bit) & 1U) != 0 ? '1' : '0';
  }
}

TEST(TPDF417Reader, RepairsDamageUpToCapacityAndNeverReadsWrong) {
  constexpr int kColumns = 4;
  constexpr int kLevel = 3;  // 16 error-correction codewords: 7 errors, two kept for checking
  std::mt19937 random(417);
  const std::vector<int> codewords = test::pdf417Codewords(kData, kColumns, kLevel);
  const int n = static_cast<int>(codewords.size());
  for (const int errors : {4, 7, 12, 20}) {
    for (int trial = 0; trial < 4; ++trial) {
      auto rows = test::pdf417Rows(codewords, kColumns, kLevel);
      for (int e = 0; e < errors; ++e) {
        const int k = static_cast<int>(random() % static_cast<unsigned>(n));
        replaceCodeword(rows, kColumns, k, (codewords[static_cast<std::size_t>(k)] + 1 + e) % 929);
      }
      const std::string text = read(test::renderPdf417(rows, 2, 6));
      if (errors <= 7) {
        EXPECT_EQ(text, kText) << errors << " errors";
      } else {
        EXPECT_TRUE(text == kText || text == "<none>") << errors << " errors: " << text;
      }
    }
  }
}

TEST(TPDF417Reader, MissingRowsAreErasures) {
  constexpr int kColumns = 3;
  constexpr int kLevel = 4;  // 32 error-correction codewords
  const std::vector<int> codewords = test::pdf417Codewords(kData, kColumns, kLevel);
  auto rows = test::pdf417Rows(codewords, kColumns, kLevel);
  // Rows 4 to 7 wiped out (a band across the symbol): 12 codewords unread.
  for (std::size_t r = 4; r < 8; ++r) {
    rows[r] = std::string(rows[r].size(), '0');
  }
  EXPECT_EQ(read(test::renderPdf417(rows, 2, 6)), kText);
}

TEST(TPDF417Reader, MacroFieldsAndLevelInTheMetadata) {
  // Segment 1 (of 5), file ID 123 456, segment count 5, after "AB12" in bytes.
  const std::vector<int> data = {901, 65,  66,  49,  50, 900, 928, 111,
                                 101, 123, 456, 923, 1,  111, 105};
  const auto rows = test::pdf417Rows(test::pdf417Codewords(data, 3, 2), 3, 2);
  const auto image = test::binaryBitmapOf(test::renderPdf417(rows, 2, 6));
  TPDF417Reader reader;
  const auto symbols = reader.readSymbols(*image->BlackMatrix(), {});
  ASSERT_EQ(symbols.size(), 1U);
  const auto result = TPDF417Reader::makeResult(symbols.front());
  EXPECT_EQ(result->text(), "AB12");
  EXPECT_EQ(result->format(), TBarcodeFormat::PDF_417);
  ASSERT_NE(result->ResultMetaData(), nullptr);
  const auto& meta = *result->ResultMetaData();
  const auto* extra = dynamic_cast<const TStringMetadata*>(
      meta.at(TResultMetadataType::PDF417_EXTRA_METADATA).get());
  ASSERT_NE(extra, nullptr);
  const auto* level = dynamic_cast<const TStringMetadata*>(
      meta.at(TResultMetadataType::ERROR_CORRECTION_LEVEL).get());
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Value(), "2");
  EXPECT_EQ(extra->Value(),
            "rows=8;columns=3;segmentIndex=1;fileId=123456;lastSegment=0;segmentCount=5");
}

// The picture with each output pixel taken from where `source` says (nearest pixel, white
// outside).
template <typename TSource>
Platform::TBitmap warped(const Platform::TBitmap& picture, TSource source) {
  const int w = picture.Width();
  const int h = picture.Height();
  Platform::TBitmap out(w, h);
  for (int y = 0; y < h; ++y) {
    auto row = out.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const auto [fx, fy] = source(static_cast<double>(x), static_cast<double>(y), w, h);
      const int sx = static_cast<int>(std::lround(fx));
      const int sy = static_cast<int>(std::lround(fy));
      std::uint8_t value = 255;
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
        value = picture.ScanLine(sy)[static_cast<std::size_t>(3 * sx)];
      }
      for (std::size_t k = 0; k < 3; ++k) {
        row[static_cast<std::size_t>(3 * x) + k] = value;
      }
    }
  }
  return out;
}

// The picture turned by `degrees` about its centre (nearest pixel, white outside).
Platform::TBitmap turned(const Platform::TBitmap& picture, double degrees) {
  const double c = std::cos(degrees * 3.14159265358979 / 180);
  const double s = std::sin(degrees * 3.14159265358979 / 180);
  return warped(picture, [c, s](double x, double y, int w, int h) {
    const double dx = x - w / 2.0;
    const double dy = y - h / 2.0;
    return std::pair{c * dx + s * dy + w / 2.0, -s * dx + c * dy + h / 2.0};
  });
}

TEST(TPDF417Reader, ReadsASymbolTiltedByAFewDegrees) {
  // Rows of 4 modules at 2 px: a pixel row leaves a symbol row within two codewords at 4°.
  const std::vector<int> codewords = test::pdf417Codewords(kData, 6, 2);
  const auto rows = test::pdf417Rows(codewords, 6, 2);
  for (const double degrees : {-4.0, 3.0, 6.0}) {
    EXPECT_EQ(read(turned(test::renderPdf417(rows, 2, 8, 60), degrees)), kText) << degrees;
  }
}

TEST(TPDF417Reader, ReadsRowsThatDoNotStandSquareToTheStartEdge) {
  // A label seen at a slant: the start pattern's edge stays upright while the rows fall or rise
  // across it, by 5 to 7 degrees, or fan out as in perspective (top rows level, bottom rows
  // falling). A pixel row leaves its symbol row within a codeword or two.
  const std::vector<int> codewords = test::pdf417Codewords(kData, 6, 2);
  const Platform::TBitmap upright = test::renderPdf417(test::pdf417Rows(codewords, 6, 2), 2, 8, 60);

  const struct {
    const char* name;
    double top;
    double bottom;
  } cases[] = {{"falling", 0.09, 0.09}, {"rising", -0.12, -0.12}, {"fanned", 0.0, 0.14}};

  for (const auto& c : cases) {
    const Platform::TBitmap picture = warped(upright, [&c](double x, double y, int w, int h) {
      const double slope = c.top + (c.bottom - c.top) * y / h;
      return std::pair<double, double>{x, y - slope * (x - w / 2.0)};
    });
    EXPECT_EQ(read(picture), kText) << c.name;
  }
}

// The rows drawn `moduleWidth` pixels a module (a fraction allowed: each pixel as dark as the
// share of it the bars cover), blurred along the rows by a Gaussian of `sigma` pixels, grey
// on grey; 20 pixels of margin.
Platform::TBitmap blurredRows(const std::vector<std::string>& rows, double moduleWidth,
                              int rowHeight, double sigma) {
  constexpr int kQuiet = 20;
  const int width =
      static_cast<int>(std::ceil(static_cast<double>(rows.front().size()) * moduleWidth)) +
      2 * kQuiet;
  const int height = static_cast<int>(rows.size()) * rowHeight + 2 * kQuiet;
  Platform::TBitmap out(width, height);
  std::vector<double> darkness(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const int r = (y - kQuiet) / rowHeight;
    std::fill(darkness.begin(), darkness.end(), 0.0);
    if (y >= kQuiet && r < static_cast<int>(rows.size())) {
      const std::string& row = rows[static_cast<std::size_t>(r)];
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k] != '1') {
          continue;
        }
        const double from = kQuiet + static_cast<double>(k) * moduleWidth;
        const double to = from + moduleWidth;
        for (int x = static_cast<int>(from); x < width && x < to; ++x) {
          darkness[static_cast<std::size_t>(x)] +=
              std::min<double>(to, x + 1) - std::max<double>(from, x);
        }
      }
    }
    auto line = out.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      double weights = 0;
      for (int d = -3; d <= 3; ++d) {
        const int at = std::clamp(x + d, 0, width - 1);
        const double weight = std::exp(-0.5 * d * d / (sigma * sigma));
        sum += weight * darkness[static_cast<std::size_t>(at)];
        weights += weight;
      }
      const auto value = static_cast<std::uint8_t>(std::lround(210.0 - 170.0 * sum / weights));
      for (std::size_t k = 0; k < 3; ++k) {
        line[static_cast<std::size_t>(3 * x) + k] = value;
      }
    }
  }
  return out;
}

TEST(TPDF417Reader, ReadsModulesUnderTwoPixelsFromTheGreyscale) {
  // A pixel row's runs are off by a pixel at most edges here, and rounding them picks the wrong
  // character: only the greyscale reads these.
  const std::vector<int> codewords = test::pdf417Codewords(kData, 4, 2);
  const auto rows = test::pdf417Rows(codewords, 4, 2);

  const struct {
    double moduleWidth;
    double blur;
  } cases[] = {{1.3, 0.5}, {1.3, 0.7}, {1.45, 0.7}};

  for (const auto& c : cases) {
    const auto image = test::binaryBitmapOf(blurredRows(rows, c.moduleWidth, 5, c.blur));
    TPDF417Reader reader;
    EXPECT_TRUE(reader.readSymbols(*image->BlackMatrix(), {}).empty()) << c.moduleWidth;
    const auto symbols =
        reader.readSymbols(*image->BlackMatrix(), {.luminances = &image->LuminanceSource()});
    ASSERT_EQ(symbols.size(), 1U) << c.moduleWidth;
    EXPECT_EQ(symbols[0].decoded->Text(), kText) << c.moduleWidth;
  }
}

TEST(TPDF417Reader, FindsOnTheGreyscaleStartPatternsTheBlackMatrixBreaksUp) {
  // At 1.7 pixels a module and this blur the start pattern's narrow elements are one grey, and
  // the symbol is turned by a few degrees: only start patterns fitted on the greyscale, and
  // lines square to their edge, read it. Bar patch windows do not look for them.
  const std::vector<int> codewords = test::pdf417Codewords(kData, 3, 2);
  const auto rows = test::pdf417Rows(codewords, 3, 2);
  for (const double degrees : {0.0, 3.0}) {
    const auto image = test::binaryBitmapOf(turned(blurredRows(rows, 1.6, 5, 1.3), degrees));
    TPDF417Reader reader;
    EXPECT_TRUE(reader.readSymbols(*image->BlackMatrix(), {.luminances = &image->LuminanceSource()})
                    .empty())
        << degrees;
    const auto symbols = reader.readSymbols(
        *image->BlackMatrix(), {.luminances = &image->LuminanceSource(), .greyStarts = true});
    ASSERT_EQ(symbols.size(), 1U) << degrees;
    EXPECT_EQ(symbols[0].decoded->Text(), kText) << degrees;
  }
}

TEST(TPDF417Reader, NothingInBarsThatAreNoSymbol) {
  // A Code 128-like row pattern stacked: bars, but no start pattern.
  std::vector<std::string> rows(
      12, std::string("11010010000110011011001100110110011") + "1100011101011");
  EXPECT_EQ(read(test::renderPdf417(rows, 2, 6)), "<none>");
}

TEST(TPDF417SymbolReader, LooksAtABarPatchOnlyThroughRowsAlreadyBinarized) {
  const std::vector<int> codewords = test::pdf417Codewords(kData, 4, 2);
  const auto pdf417 = test::binaryBitmapOf(
      test::renderPdf417(test::pdf417Rows(codewords, 4, 2), 2, 6, 20, /*upsideDown=*/true));
  const auto bars =
      test::binaryBitmapOf(test::renderLinear(test::modulesFromHex("d2199b33663f1d6c"), 2, 40));
  TPDF417SymbolReader reader;
  // Nothing asked for yet: nothing to look at.
  EXPECT_FALSE(reader.worthReading(*pdf417));
  for (TBinaryBitmap* patch : {pdf417.get(), bars.get()}) {
    Common::TBitArray row(patch->Width());
    for (int y = 0; y < patch->Height(); y += 5) {
      static_cast<void>(patch->getBlackRow(y, row));
    }
  }
  EXPECT_TRUE(reader.worthReading(*pdf417));
  EXPECT_FALSE(reader.worthReading(*bars));
}

}  // namespace
}  // namespace tavoli::Pdf417
