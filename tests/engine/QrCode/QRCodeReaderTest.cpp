/*
 * Tests the single-symbol QR reader from drawn modules to decoded result. Symbols are built from
 * text or from a hand-made bit stream, rendered to a picture, and passed through readPicture; the
 * tests then compare the text, the order and place of the finder points, and the metadata. Both
 * the detecting path and the path for pure symbols are covered, along with pictures that must
 * yield nothing. The last test goes through the scan manager instead, to show that a QR symbol
 * that fails to decode does not end the scan.
 */
#include "engine/QrCode/QRCodeReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"
#include "engine/DecodeHints.h"
#include "engine/HybridBinarizer.h"
#include "engine/Platform/Bitmap.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/ResultMetaData.h"
#include "engine/ScanManager.h"
#include "imageio/ImageLoader.h"
#include "tests/support/BinaryPicture.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode {
namespace {

using Internal::TErrorCorrectionLevel;

// Reads a picture through the real greyscale and binarizer pipeline.
std::unique_ptr<TReadResult> readPicture(const Common::TBitMatrix& picture,
                                         const TDecodeHints* hints = nullptr) {
  // A new reader for every picture, so nothing can carry over from one read to the next. The
  // result is null when no symbol is read.
  TQRCodeReader reader;
  return reader.decode(*test::binaryPicture(picture), hints);
}

std::string metadataText(const TReadResult& result, TResultMetadataType key) {
  const TResultMetaData* meta = result.ResultMetaData();
  if (meta == nullptr || !meta->contains(key)) {
    return "<none>";
  }
  if (const auto* text = dynamic_cast<const TStringMetadata*>(meta->at(key).get())) {
    return text->Value();
  }
  if (const auto* number = dynamic_cast<const TIntegerMetadata*>(meta->at(key).get())) {
    return std::to_string(number->Value());
  }
  return "<other>";
}

TEST(TQRCodeReader, ReadsUprightSymbolsWithPointsAndMetadata) {
  struct Case {
    int version;
    char levelName;
    const TErrorCorrectionLevel* level;
    int scale;
    std::size_t points;  // three finder patterns, plus the alignment pattern from version 2
  };

  const Case cases[] = {{1, 'L', &TErrorCorrectionLevel::L(), 4, 3},
                        {2, 'M', &TErrorCorrectionLevel::M(), 3, 4},
                        {7, 'Q', &TErrorCorrectionLevel::Q(), 3, 4},
                        {10, 'H', &TErrorCorrectionLevel::H(), 2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string text = "Tavoli v" + std::to_string(c.version);
    const Common::TBitMatrix picture = test::renderModules(
        test::buildQrModulesForBytes(c.version, *c.level, c.version % 8, text), c.scale, 4);
    const auto result = readPicture(picture);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), text);
    EXPECT_EQ(result->format(), TBarcodeFormat::QR_CODE);
    ASSERT_EQ(result->resultPoints().size(), c.points);
    // Bottom-left, top-left, top-right finder centres: 3.5 modules in from the symbol's corner.
    const float near = (4 + 3.5f) * static_cast<float>(c.scale);
    // Version 7 at scale 3 has 45 modules after a quiet zone of 4, so far is (4 + 45 − 3.5) · 3 =
    // 136.5 and near is 7.5 · 3 = 22.5.
    const float far =
        (static_cast<float>(4 + 17 + 4 * c.version) - 3.5f) * static_cast<float>(c.scale);
    EXPECT_NEAR(result->resultPoints()[0]->x(), near, 1.5f);
    EXPECT_NEAR(result->resultPoints()[0]->y(), far, 1.5f);
    EXPECT_NEAR(result->resultPoints()[1]->x(), near, 1.5f);
    EXPECT_NEAR(result->resultPoints()[1]->y(), near, 1.5f);
    EXPECT_NEAR(result->resultPoints()[2]->x(), far, 1.5f);
    EXPECT_NEAR(result->resultPoints()[2]->y(), near, 1.5f);
    EXPECT_EQ(metadataText(*result, TResultMetadataType::ERROR_CORRECTION_LEVEL),
              std::string(1, c.levelName));
    ASSERT_NE(result->ResultMetaData(), nullptr);
    // The text is written as bytes, so its raw segment must be reported; the numeric symbol in the
    // structured append test has none.
    EXPECT_TRUE(result->ResultMetaData()->contains(TResultMetadataType::BYTE_SEGMENTS));
    EXPECT_EQ(metadataText(*result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE), "<none>");
  }
}

TEST(TQRCodeReader, ReadsSymbolsTurnedByAnyAngle) {
  const std::string text = "turned";
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(3, TErrorCorrectionLevel::M(), 2, text);
  // Covers the upright position, an exact quarter turn and angles in all four quadrants. 136 and
  // 271 are one degree past a multiple of 45, where edges are almost but not quite aligned with
  // the pixel grid or its diagonal.
  for (const float degrees : {0.0f, 17.0f, 45.0f, 90.0f, 136.0f, 200.0f, 271.0f, 333.0f}) {
    SCOPED_TRACE(degrees);
    const auto result = readPicture(test::renderRotated(modules, 4.5f, degrees, 220));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), text);
  }
}

TEST(TQRCodeReader, ReadsAMirroredSymbolAndReportsItsPointsAsPrinted) {
  const std::string text = "mirrored";
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(2, TErrorCorrectionLevel::L(), 5, text);
  const auto upright = readPicture(test::renderModules(modules, 3, 4));
  const auto mirrored = readPicture(test::renderModules(test::transposed(modules), 3, 4));
  ASSERT_TRUE(upright);
  ASSERT_TRUE(mirrored);
  EXPECT_EQ(mirrored->text(), text);
  // Transposing swaps x and y; the mirrored correction keeps bottom-left first.
  ASSERT_EQ(mirrored->resultPoints().size(), 4u);
  // Upright, the first point is bottom-left at about (22.5, 76.5); in the transposed picture the
  // same finder lies at (76.5, 22.5) and must still come first. Ordering the points by their place
  // in the picture would fail here. The fourth point, the alignment pattern, is only counted.
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(mirrored->resultPoints()[i]->x(), upright->resultPoints()[i]->y(), 1.0f);
    EXPECT_NEAR(mirrored->resultPoints()[i]->y(), upright->resultPoints()[i]->x(), 1.0f);
  }
}

TEST(TQRCodeReader, PureSymbolPathCarriesNoPoints) {
  const std::string text = "pure";
  TDecodeHints hints;
  hints.put(TDecodeHintType::PURE_BARCODE);
  // The smallest and the largest symbol, with 21 and 177 modules a side, so both ends of the
  // accepted range are read.
  for (const int version : {1, 40}) {
    SCOPED_TRACE(version);
    const auto result = readPicture(
        test::renderModules(
            test::buildQrModulesForBytes(version, TErrorCorrectionLevel::L(), 0, text), 2, 2),
        &hints);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), text);
    EXPECT_TRUE(result->resultPoints().empty());
  }
}

TEST(TQRCodeReader, PureSymbolRefusesMoreThan177Modules) {
  // A 1-pixel finder-like diagonal at the top left and a dark pixel 999 pixels away: the
  // measured geometry says 1000 modules.
  Common::TBitMatrix image(1000);
  // The runs along the diagonal are 1, 1, 3, 1 and 1 pixels, the ratio of a finder pattern, so one
  // pixel measures as one module.
  const bool diagonal[] = {true, false, true, true, true, false, true};
  for (int k = 0; k < 7; ++k) {
    image.setBit(k, k, diagonal[k]);
  }
  image.setBit(999, 999, true);
  // Called directly on the matrix, because single-pixel detail has to reach the measurement
  // without passing through the binarizer.
  EXPECT_FALSE(TQRCodeReader::samplePureSymbol(image));
}

TEST(TQRCodeReader, ReportsStructuredAppend) {
  test::TQrBitStream stream;
  // Structured append header: mode 3, the sequence byte 0x12 (18) and the parity byte 0xA5 (165),
  // which the metadata must return as decimal numbers. A numeric segment follows with mode 1, a
  // 10-bit count of 3 and the digits 123 in 10 bits.
  stream.append(0x3, 4).append(0x12, 8).append(0xA5, 8);
  stream.append(0x1, 4).append(3, 10).append(123, 10);
  const Common::TBitMatrix modules = test::buildQrModules(
      1, TErrorCorrectionLevel::M(), 1,
      stream.toCodewords(test::qrDataCodewords(1, TErrorCorrectionLevel::M())));
  const auto result = readPicture(test::renderModules(modules, 4, 4));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text(), "123");
  EXPECT_EQ(metadataText(*result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE), "18");
  EXPECT_EQ(metadataText(*result, TResultMetadataType::STRUCTURED_APPEND_PARITY), "165");
  EXPECT_FALSE(result->ResultMetaData()->contains(TResultMetadataType::BYTE_SEGMENTS));
}

TEST(TQRCodeReader, FindsNothingInAPictureWithoutASymbol) {
  Common::TBitMatrix picture(120, 100);
  // The two solid blocks share no row or column, so any horizontal or vertical line crosses at
  // most one dark run, where a finder pattern needs three.
  picture.setRegion(10, 10, 30, 30);
  picture.setRegion(70, 50, 5, 40);
  EXPECT_EQ(readPicture(picture), nullptr);
  TDecodeHints hints;
  hints.put(TDecodeHintType::PURE_BARCODE);
  EXPECT_EQ(readPicture(picture, &hints), nullptr);
}

TEST(TQRCodeReader, AMalformedAlphanumericSegmentDoesNotHideAnotherSymbol) {
  // A QR symbol with valid error correction whose alphanumeric pair 2025 = 45 · 45 names a
  // character beyond the table, beside a good Data Matrix symbol: the QR reader, asked first,
  // reads nothing and the scan goes on to the Data Matrix.
  test::TQrBitStream stream;
  // Two characters are packed as first · 45 + second with values 0 to 44, so 2024 is the largest
  // valid pair. 2025 still fits in 11 bits but decodes to a first value of 45.
  stream.append(0x2, 4).append(2, 9).append(2025, 11);
  const Common::TBitMatrix qr = test::renderModules(
      test::buildQrModules(
          1, TErrorCorrectionLevel::M(), 0,
          stream.toCodewords(test::qrDataCodewords(1, TErrorCorrectionLevel::M()))),
      3, 4);
  // Establishes that the QR symbol alone reads as nothing, so the combined picture below really
  // puts a failing symbol beside a good one.
  EXPECT_EQ(readPicture(qr), nullptr);

  const Platform::TBitmap dataMatrix =
      imageio::loadImageFile(std::string(TAVOLI_EXAMPLES_DIR) + "/datamatrix.png");
  Platform::TBitmap both(dataMatrix.Width() + qr.width(),
                         std::max(dataMatrix.Height(), qr.height()));
  for (int y = 0; y < both.Height(); ++y) {
    std::span<std::uint8_t> row = both.ScanLine(y);
    // The two pictures may differ in height, so the row is made white first; whatever neither of
    // them covers stays background.
    std::fill(row.begin(), row.end(), std::uint8_t{255});
    if (y < dataMatrix.Height()) {
      const std::span<const std::uint8_t> source = dataMatrix.ScanLine(y);
      std::copy(source.begin(), source.end(), row.begin());
    }
    for (int x = 0; x < qr.width(); ++x) {
      if (qr.getBit(x, y)) {
        // Three bytes per pixel, starting to the right of the Data Matrix picture. Setting all
        // three to zero gives black whatever the channel order.
        const auto offset = 3 * static_cast<std::size_t>(dataMatrix.Width() + x);
        row[offset] = row[offset + 1] = row[offset + 2] = 0;
      }
    }
  }
  TScanManager manager(TBarcodeFormat::NONE, nullptr);
  const auto result = manager.Scan(both);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->format(), TBarcodeFormat::DATA_MATRIX);
  EXPECT_EQ(result->text(), "Data Matrix ECC 200");
}

}  // namespace
}  // namespace tavoli::QrCode
