/*
 * Tests the reader that returns every QR symbol in a picture together with its outline. Sheets are
 * drawn from a list of placements, and the drawing step records where each symbol's corners
 * landed; expectAllFound then pairs every found symbol with the nearest drawn one and compares
 * text and corners. Further tests cover linked symbols, the limit and the areas already done, the
 * pure-symbol hint, random noise, a foreshortened symbol and light-on-dark printing. The order in
 * which symbols are found is never assumed, so results are matched by position or text, or sorted
 * first.
 */
#include "engine/QrCode/QRCodeSymbolReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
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
#include "engine/Scan/ReadAreas.h"
#include "tests/support/BinaryPicture.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode {
namespace {

using Internal::TErrorCorrectionLevel;

// One symbol drawn into a test picture.
struct TPlacement {
  int version;
  std::string text;
  // Pixels per module. It also serves as the tolerance when corners are compared, so coarser
  // symbols are allowed a larger error in pixels.
  float scale;
  float degrees;
  // The symbol's centre in picture pixels, so that turning it does not move it.
  float centreX;
  float centreY;
  // Swaps the module grid's rows and columns before drawing; the default lets most placements
  // leave it out.
  bool mirrored = false;
};

// A picture with its symbols and where each was drawn.
struct TSheet {
  Common::TBitMatrix picture;
  std::vector<TPlacement> placements;
  // Runs parallel to placements: outlines[i] belongs to placements[i], and expectAllFound uses one
  // index for both.
  std::vector<Quadrilateral> outlines;
};

TSheet drawSheet(int width, int height, std::vector<TPlacement> placements) {
  TSheet sheet{Common::TBitMatrix(width, height), std::move(placements), {}};
  // Walks the sheet's own list, because the parameter has been moved from by now.
  for (const TPlacement& p : sheet.placements) {
    Common::TBitMatrix modules =
        test::buildQrModulesForBytes(p.version, TErrorCorrectionLevel::M(), 2, p.text);
    // Mirroring comes before turning, so the angle applies to the mirrored grid. The drawing call
    // is not told about it, and the outline therefore lists the corners of the grid as drawn.
    if (p.mirrored) {
      modules = test::transposed(modules);
    }
    sheet.outlines.push_back(
        test::drawModules(sheet.picture, modules, p.scale, p.degrees, p.centreX, p.centreY));
  }
  return sheet;
}

// `columns` × `rows` symbols of one version at `scale`, their edges `gap` modules apart.
TSheet drawGrid(int version, float scale, int columns, int rows, int gap,
                const std::vector<std::string>& texts) {
  const int side = 17 + 4 * version;
  // Distance between neighbouring centres. For version 2 at scale 4 with a gap of 8 it is (25 + 8)
  // · 4 = 132 pixels: the first centre is at 66 + 16 = 82, the symbol spans 32 to 132, and the
  // next one starts at 164, which is 32 pixels or 8 modules on.
  const float pitch = static_cast<float>(side + gap) * scale;
  std::vector<TPlacement> placements;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t index = static_cast<std::size_t>(row * columns + column);
      // Texts are reused in turn when there are fewer than places: with five texts, the sixth
      // symbol gets the first text again. The list must not be empty, as its size is the divisor.
      placements.push_back({version, texts[index % texts.size()], scale, 0.0f,
                            pitch * (static_cast<float>(column) + 0.5f) + 4.0f * scale,
                            pitch * (static_cast<float>(row) + 0.5f) + 4.0f * scale});
    }
  }
  // The extra 8 modules match the shift of 4 modules given to each centre, so the margins on both
  // sides are equal. In the example above the width is 264 + 32 = 296 and the second symbol ends
  // at 264.
  const int width = static_cast<int>(pitch * static_cast<float>(columns) + 8.0f * scale);
  const int height = static_cast<int>(pitch * static_cast<float>(rows) + 8.0f * scale);
  return drawSheet(width, height, std::move(placements));
}

// Reads a picture through the real greyscale and binarizer pipeline.
std::vector<Scan::TFoundSymbol> readAll(const Common::TBitMatrix& picture,
                                        const TDecodeHints* hints = nullptr,
                                        const Scan::TReadAreas& done = {}, std::size_t limit = 0,
                                        bool lightOnDark = false) {
  // A limit of 0 sets no bound: the sheets of nine symbols are expected in full with it.
  TQRCodeSymbolReader reader;
  return reader.readAll(*test::binaryPicture(picture, lightOnDark), hints, done, limit);
}

float distance(const Point& a, const Point& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The mean of the corners does not depend on which one comes first, so a symbol can be paired with
// its drawing before the corner order is tested.
Point centreOf(const Quadrilateral& outline) {
  return {(outline[0].x + outline[1].x + outline[2].x + outline[3].x) / 4.0f,
          (outline[0].y + outline[1].y + outline[2].y + outline[3].y) / 4.0f};
}

// Every drawn symbol is found exactly once, with its text and its outline's corners within a
// module of where it was drawn, first corner first.
void expectAllFound(const TSheet& sheet, const std::vector<Scan::TFoundSymbol>& found) {
  // With equal counts and no drawing matched twice, every drawing must have been matched once. The
  // count is therefore checked first, and the loop needs no final search for symbols left out.
  ASSERT_EQ(found.size(), sheet.placements.size());
  std::vector<bool> matched(sheet.placements.size(), false);
  for (const Scan::TFoundSymbol& symbol : found) {
    ASSERT_TRUE(symbol.result);
    EXPECT_EQ(symbol.result->format(), TBarcodeFormat::QR_CODE);
    // The drawn symbol nearest the found outline's centre.
    std::size_t nearest = 0;
    // Pairing goes by place and not by text, because some sheets repeat a text and a text could
    // not tell those symbols apart.
    for (std::size_t i = 1; i < sheet.outlines.size(); ++i) {
      if (distance(centreOf(sheet.outlines[i]), centreOf(symbol.position)) <
          distance(centreOf(sheet.outlines[nearest]), centreOf(symbol.position))) {
        nearest = i;
      }
    }
    SCOPED_TRACE(nearest);
    EXPECT_FALSE(matched[nearest]) << "read twice";
    matched[nearest] = true;
    EXPECT_EQ(symbol.result->text(), sheet.placements[nearest].text);
    // Corners are compared index by index, so an outline in the right place but starting from
    // another corner fails, which tests the reported orientation of turned symbols.
    for (std::size_t corner = 0; corner < 4; ++corner) {
      EXPECT_LE(distance(symbol.position[corner], sheet.outlines[nearest][corner]),
                sheet.placements[nearest].scale)
          << "corner " << corner << " at " << symbol.position[corner].x << ", "
          << symbol.position[corner].y << " drawn at " << sheet.outlines[nearest][corner].x << ", "
          << sheet.outlines[nearest][corner].y;
    }
  }
}

TEST(TQRCodeSymbolReader, ReadsEverySymbolWithItsOutline) {
  struct Case {
    const char* name;
    TSheet sheet;
  };

  // The hand-placed symbols are spaced to stay apart at any angle: version 3 at scale 4 is 116
  // pixels a side and about 164 from corner to corner, while the centres in that case are 260
  // apart.
  const Case cases[] = {
      {"two side by side", drawGrid(2, 4.0f, 2, 1, 8, {"left", "right"})},
      // Quiet zones of four modules each, touching.
      {"a 3x3 sheet, some texts alike",
       drawGrid(1, 4.0f, 3, 3, 8, {"alpha", "beta", "alpha", "gamma", "beta"})},
      {"a 3x3 sheet with two-module quiet zones",
       drawGrid(3, 3.0f, 3, 3, 4, {"one", "two", "three", "four", "five", "six", "seven"})},
      {"versions 1, 4 and 10 at different scales",
       drawSheet(720, 360,
                 {{1, "small", 5.0f, 0.0f, 90.0f, 120.0f},
                  {4, "medium", 3.0f, 0.0f, 270.0f, 200.0f},
                  {10, "large version ten", 3.0f, 0.0f, 560.0f, 180.0f}})},
      {"turned by quarter turns", drawSheet(760, 220,
                                            {{2, "turn 0", 4.0f, 0.0f, 100.0f, 110.0f},
                                             {2, "turn 90", 4.0f, 90.0f, 290.0f, 110.0f},
                                             {2, "turn 180", 4.0f, 180.0f, 480.0f, 110.0f},
                                             {2, "turn 270", 4.0f, 270.0f, 670.0f, 110.0f}})},
      {"turned by arbitrary angles", drawSheet(780, 280,
                                               {{3, "turn 30", 4.0f, 30.0f, 130.0f, 140.0f},
                                                {3, "turn 135", 4.0f, 135.0f, 390.0f, 140.0f},
                                                {3, "turn 290", 4.0f, 290.0f, 650.0f, 140.0f}})},
      {"mirrored beside upright",
       drawSheet(680, 240,
                 {{2, "seen in a mirror", 4.0f, 0.0f, 110.0f, 120.0f, true},
                  {2, "as printed", 4.0f, 0.0f, 330.0f, 120.0f},
                  {2, "mirrored and turned", 4.0f, 60.0f, 560.0f, 120.0f, true}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectAllFound(c.sheet, readAll(c.sheet.picture));
  }
}

TEST(TQRCodeSymbolReader, ReportsEachLinkedSymbolWithItsStructuredAppendMetadata) {
  std::vector<Common::TBitMatrix> linked;
  for (int index = 0; index < 2; ++index) {
    test::TQrBitStream stream;
    // The sequence byte is written as two halves: the symbol's index, then 1, the index of the
    // last symbol in a set of two. Parity is the same in both, as it belongs to the whole set.
    stream.append(0x3, 4).append(static_cast<std::uint32_t>(index), 4).append(1, 4).append(0x5A, 8);
    stream.append(0x1, 4).append(3, 10).append(static_cast<std::uint32_t>(100 + index), 10);
    linked.push_back(test::buildQrModules(
        1, TErrorCorrectionLevel::Q(), 3,
        stream.toCodewords(test::qrDataCodewords(1, TErrorCorrectionLevel::Q()))));
  }
  Common::TBitMatrix picture(300, 140);
  (void)test::drawModules(picture, linked[0], 4.0f, 0.0f, 70.0f, 70.0f);
  (void)test::drawModules(picture, linked[1], 4.0f, 0.0f, 230.0f, 70.0f);
  const std::vector<Scan::TFoundSymbol> found = readAll(picture);
  ASSERT_EQ(found.size(), 2u);
  for (const Scan::TFoundSymbol& symbol : found) {
    const TResultMetaData* meta = symbol.result->ResultMetaData();
    ASSERT_NE(meta, nullptr);
    // The symbols may be found in either order, so the index is taken from the text. The next
    // check then rejects anything other than "100" or "101".
    const int index = symbol.result->text() == "100" ? 0 : 1;
    EXPECT_EQ(symbol.result->text(), std::to_string(100 + index));
    const auto* sequence = dynamic_cast<const TIntegerMetadata*>(
        meta->at(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE).get());
    const auto* parity = dynamic_cast<const TIntegerMetadata*>(
        meta->at(TResultMetadataType::STRUCTURED_APPEND_PARITY).get());
    const auto* level = dynamic_cast<const TStringMetadata*>(
        meta->at(TResultMetadataType::ERROR_CORRECTION_LEVEL).get());
    // A value of another type casts to null; asserting here ends the test before the pointers are
    // used.
    ASSERT_TRUE(sequence && parity && level);
    // The halves combine to 0x01 = 1 for the first symbol and 0x11 = 17 for the second.
    EXPECT_EQ(sequence->Value(), (index << 4) | 1);
    EXPECT_EQ(parity->Value(), 0x5A);
    EXPECT_EQ(level->Value(), "Q");
  }
}

TEST(TQRCodeSymbolReader, StopsAtTheLimitAndSkipsWhatIsDone) {
  const TSheet sheet = drawGrid(1, 4.0f, 3, 3, 8, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
  // Nine symbols are available, so a limit of 4 or 1 must be met exactly: fewer would mean the
  // search gave up early, more that the limit was ignored.
  EXPECT_EQ(readAll(sheet.picture, nullptr, {}, 4).size(), 4u);
  EXPECT_EQ(readAll(sheet.picture, nullptr, {}, 1).size(), 1u);

  Scan::TReadAreas done;
  // Indices run row by row, so 4 is "e" in the middle of the sheet and 0 is "a" in its top left
  // corner. Those two texts must be missing from the result while their neighbours are still read.
  done.add(sheet.outlines[4]);
  done.add(sheet.outlines[0]);
  const std::vector<Scan::TFoundSymbol> found = readAll(sheet.picture, nullptr, done);
  std::vector<std::string> texts;
  for (const Scan::TFoundSymbol& symbol : found) {
    texts.push_back(symbol.result->text());
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"b", "c", "d", "f", "g", "h", "i"}));
}

TEST(TQRCodeSymbolReader, ReadsAPureSymbolAsTheSingleReaderDoes) {
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(2, TErrorCorrectionLevel::H(), 5, "pure");
  const Common::TBitMatrix picture = test::renderModules(modules, 3, 2);
  TDecodeHints hints;
  hints.put(TDecodeHintType::PURE_BARCODE);
  const std::vector<Scan::TFoundSymbol> found = readAll(picture, &hints);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].result->text(), "pure");
  // A quiet zone of 2 modules at 3 pixels puts the first edge at 6, and 25 modules of 3 pixels end
  // at 81. The corners run clockwise from the top left, and the tolerance of 3 pixels below is one
  // module.
  const Quadrilateral drawn{Point{6, 6}, Point{81, 6}, Point{81, 81}, Point{6, 81}};
  for (std::size_t corner = 0; corner < 4; ++corner) {
    EXPECT_LE(distance(found[0].position[corner], drawn[corner]), 3.0f) << corner;
  }
  // Areas already done must be respected under the pure-symbol hint too, although this symbol is
  // the picture's only content.
  Scan::TReadAreas done;
  done.add(drawn);
  EXPECT_TRUE(readAll(picture, &hints, done).empty());
}

TEST(TQRCodeSymbolReader, FindsNothingInNoise) {
  // Blocks of random pixels of several sizes: many short runs in finder-like ratios.
  Common::TBitMatrix picture(640, 480);
  // A fixed start value gives the same noise on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps at 32 bits by definition.
  std::uint32_t state = 12345;
  for (int y = 0; y < picture.height(); y += 2) {
    for (int x = 0; x < picture.width(); x += 2) {
      state = state * 1664525u + 1013904223u;
      // The decision uses bit 24 and the size bits 28 and 29, because the low bits of such a
      // generator repeat after short periods; bit 0 merely alternates and would draw stripes.
      if ((state >> 24) & 1u) {
        // Two bits give 0 to 3, hence blocks of 2, 4, 6 or 8 pixels. They start every 2 pixels, so
        // larger ones overlap their neighbours and produce runs of mixed length.
        const int size = 2 + static_cast<int>((state >> 28) & 3u) * 2;
        // Blocks at the right and bottom edges are cut so that the region stays inside the
        // picture.
        picture.setRegion(x, y, std::min(size, picture.width() - x),
                          std::min(size, picture.height() - y));
      }
    }
  }
  EXPECT_TRUE(readAll(picture).empty());
  TDecodeHints hints;
  hints.put(TDecodeHintType::TRY_HARDER);
  EXPECT_TRUE(readAll(picture, &hints).empty());
}

// Pictures as a phone takes them: a symbol seen at a steep angle, one shown light on dark.

TEST(TQRCodeSymbolReaderPhotos, ReadsASymbolForeshortenedToHalfItsWidth) {
  const Common::TBitMatrix modules =
      test::buildQrModulesForBytes(3, TErrorCorrectionLevel::M(), 4, "STEEP ANGLE");
  // Drawn at 8 pixels per module so that halving leaves a whole number. With the quiet zone the
  // side is (29 + 8) · 8 = 296 pixels, the narrowed picture is 148 wide, and the last column read
  // is 294.
  const Common::TBitMatrix upright = test::renderModules(modules, 8, 4);
  // Every other column: modules 4 pixels wide and 8 tall, as a symbol turned 60° away.
  Common::TBitMatrix picture(upright.width() / 2, upright.height());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (upright.getBit(2 * x, y)) {
        picture.setBit(x, y, true);
      }
    }
  }
  const std::vector<Scan::TFoundSymbol> found = readAll(picture);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].result->text(), "STEEP ANGLE");
}

TEST(TQRCodeSymbolReaderPhotos, ReadsLightOnDarkOnlyWhenTryingHarder) {
  const TSheet sheet = drawSheet(300, 300, {{2, "ON A SCREEN", 6.0f, 10.0f, 150.0f, 150.0f}});
  // Without the hint, the light-on-dark picture must give nothing, which shows that the success
  // below comes from trying harder.
  EXPECT_TRUE(readAll(sheet.picture, nullptr, {}, 0, true).empty());
  TDecodeHints hints;
  hints.put(TDecodeHintType::TRY_HARDER);
  // The same sheet serves as the reference, since inverting the tones leaves the text and corners
  // where they were.
  expectAllFound(sheet, readAll(sheet.picture, &hints, {}, 0, true));
}

}  // namespace
}  // namespace tavoli::QrCode
