#include "engine/Datamatrix/DataMatrixSymbolReader.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/DataMatrixReader.h"
#include "engine/DecodeHints.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/ResultMetaData.h"
#include "tests/support/BinaryPicture.h"
#include "tests/support/DataMatrixSymbols.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::Datamatrix {
namespace {

// Reads every symbol of a picture through the real greyscale and binarizer pipeline.
std::vector<Scan::TFoundSymbol> readAll(const Common::TBitMatrix& picture,
                                        const Scan::TReadAreas& done = {}, std::size_t limit = 0,
                                        const TDecodeHints* hints = nullptr) {
  TDataMatrixSymbolReader reader;
  return reader.readAll(*test::binaryPicture(picture), hints, done, limit);
}

struct Placed {
  std::string text;
  Quadrilateral outline;
};

// A symbol to draw: its size, text, module size, turn and centre.
struct Symbol {
  int rows;
  int columns;
  std::string text;
  float scale;
  float degrees;
  float x;
  float y;
};

Common::TBitMatrix drawAll(int width, int height, const std::vector<Symbol>& symbols, int quietZone,
                           std::vector<Placed>& placed) {
  Common::TBitMatrix picture(width, height);
  for (const Symbol& s : symbols) {
    placed.push_back({s.text, test::drawDataMatrix(
                                  picture, test::buildDataMatrixForText(s.rows, s.columns, s.text),
                                  s.scale, s.degrees, s.x, s.y, quietZone)});
  }
  return picture;
}

// Every placed symbol read once, with its text and its outline's corners (the first its own
// top-left) within `tolerance` pixels; nothing else read.
void expectReadsAll(const std::vector<Scan::TFoundSymbol>& found, const std::vector<Placed>& placed,
                    float tolerance) {
  EXPECT_EQ(found.size(), placed.size());
  for (const Placed& p : placed) {
    const float cx = (p.outline[0].x + p.outline[2].x) / 2.0f;
    const float cy = (p.outline[0].y + p.outline[2].y) / 2.0f;
    SCOPED_TRACE(p.text + " at " + std::to_string(cx) + "," + std::to_string(cy));
    int matches = 0;
    for (const Scan::TFoundSymbol& f : found) {
      const float fx = (f.position[0].x + f.position[2].x) / 2.0f;
      const float fy = (f.position[0].y + f.position[2].y) / 2.0f;
      if (std::hypot(fx - cx, fy - cy) > 3.0f * tolerance) {
        continue;
      }
      ++matches;
      ASSERT_NE(f.result, nullptr);
      EXPECT_EQ(f.result->text(), p.text);
      EXPECT_EQ(f.result->format(), TBarcodeFormat::DATA_MATRIX);
      for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        EXPECT_NEAR(f.position[i].x, p.outline[i].x, tolerance);
        EXPECT_NEAR(f.position[i].y, p.outline[i].y, tolerance);
      }
    }
    EXPECT_EQ(matches, 1);
  }
}

TEST(TDataMatrixSymbolReader, ReadsEverySymbolOfAPicture) {
  struct Case {
    std::string name;
    int width;
    int height;
    int quietZone;
    std::vector<Symbol> symbols;
    // Large modules' outlines are fitted to within about half a module.
    float tolerance = 4.0f;
  };

  // A sheet of `across` × `down` symbols with one text, `pitch` pixels apart, turned together.
  const auto sheet = [](int across, int down, float pitch, float scale, float degrees,
                        const std::string& text) {
    std::vector<Symbol> symbols;
    const float turn = degrees * 3.14159265f / 180.0f;
    const float originX = 60.0f + pitch / 2.0f;
    for (int j = 0; j < down; ++j) {
      for (int i = 0; i < across; ++i) {
        const float a = static_cast<float>(i) * pitch - static_cast<float>(across - 1) * pitch / 2;
        const float b = static_cast<float>(j) * pitch - static_cast<float>(down - 1) * pitch / 2;
        symbols.push_back({16, 16, text, scale, degrees,
                           originX + static_cast<float>(across - 1) * pitch / 2 +
                               std::cos(turn) * a - std::sin(turn) * b,
                           originX + static_cast<float>(down - 1) * pitch / 2 + std::sin(turn) * a +
                               std::cos(turn) * b});
      }
    }
    return symbols;
  };

  std::vector<Case> cases;
  cases.push_back(
      {"two side by side",
       400,
       200,
       3,
       {{14, 14, "left", 4.0f, 0.0f, 100, 100}, {14, 14, "right", 4.0f, 0.0f, 300, 100}}});
  cases.push_back(
      {"a sheet of nine alike", 420, 420, 2, sheet(3, 3, 100.0f, 4.0f, 0.0f, "case-7")});
  cases.push_back({"a sheet of six, turned by 30 degrees", 520, 460, 2,
                   sheet(3, 2, 100.0f, 4.0f, 30.0f, "same")});
  // A photo-sized sheet (over 4 MP): once the symbols read, windows around each place are read
  // again on their own; none may report a symbol twice or elsewhere.
  cases.push_back({"a photo-sized sheet of nine alike", 2100, 2100, 2,
                   sheet(3, 3, 660.0f, 20.0f, 12.0f, "x"), 12.0f});
  cases.push_back({"sizes, square and rectangular",
                   640,
                   400,
                   2,
                   {{10, 10, "10", 5.0f, 0.0f, 80, 80},
                    {24, 24, "twenty-four", 4.0f, 0.0f, 300, 100},
                    {12, 36, "a wide one", 4.0f, 0.0f, 320, 300},
                    {40, 40, "forty modules a side", 3.0f, 0.0f, 540, 200}}});
  cases.push_back({"turned by 90, 180, 270 and 30 degrees",
                   480,
                   480,
                   2,
                   {{18, 18, "ninety", 4.0f, 90.0f, 120, 120},
                    {18, 18, "one-eighty", 4.0f, 180.0f, 360, 120},
                    {18, 18, "two-seventy", 4.0f, 270.0f, 120, 360},
                    {12, 26, "thirty", 4.0f, 30.0f, 360, 360}}});
  // One module of quiet zone each: two modules of light between neighbours.
  cases.push_back({"quiet zones touching",
                   400,
                   300,
                   1,
                   {{16, 16, "a", 3.0f, 0.0f, 100, 100},
                    {16, 16, "b", 3.0f, 0.0f, 154, 100},
                    {16, 16, "c", 3.0f, 0.0f, 208, 100},
                    {16, 16, "d", 3.0f, 0.0f, 100, 154},
                    {16, 16, "e", 3.0f, 0.0f, 154, 154},
                    {16, 16, "f", 3.0f, 0.0f, 208, 154}}});
  {
    std::vector<Symbol> row;
    for (int i = 0; i < 6; ++i) {
      row.push_back({12, 12, "row " + std::to_string(i), 3.0f, 0.0f,
                     40.0f + 42.0f * static_cast<float>(i), 150.0f});
    }
    cases.push_back({"a row of six, quiet zones touching", 400, 300, 1, row});
    std::vector<Symbol> small;
    for (int i = 0; i < 4; ++i) {
      small.push_back({12, 12, "s" + std::to_string(i), 2.0f, 0.0f,
                       100.0f + 28.0f * static_cast<float>(i % 2),
                       100.0f + 28.0f * static_cast<float>(i / 2)});
    }
    cases.push_back({"two by two of 2-pixel modules, quiet zones touching", 300, 300, 1, small});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Placed> placed;
    const Common::TBitMatrix picture = drawAll(c.width, c.height, c.symbols, c.quietZone, placed);
    expectReadsAll(readAll(picture), placed, c.tolerance);
  }
}

TEST(TDataMatrixSymbolReader, ReadsLabelsWhoseEdgesAndShadowsTouchTheQuietZone) {
  // Labels side by side as a phone sees them: a module of quiet zone, then the label's thin dark
  // edge, the edges joined along the bottom, and a shadow stuck to a timing edge. No box of
  // light fits round any symbol and each is one dark shape with the scene around it.
  struct Case {
    std::string name;
    float degrees;
  };

  for (const Case& c : {Case{"upright", 0.0f}, Case{"turned by a quarter", 90.0f}}) {
    SCOPED_TRACE(c.name);
    constexpr float kScale = 8.0f;
    constexpr int kHalf = 7 * 8;  // half a 14-module side
    std::vector<Placed> placed;
    Common::TBitMatrix picture(540, 320);
    for (int i = 0; i < 3; ++i) {
      const int cx = 110 + 160 * i;
      const int cy = 170;
      const std::string text = "case-" + std::to_string(173 + i);
      placed.push_back({text, test::drawDataMatrix(
                                  picture, test::buildDataMatrixForText(14, 14, text), kScale,
                                  c.degrees, static_cast<float>(cx), static_cast<float>(cy), 1)});
      const int edge = kHalf + static_cast<int>(kScale);
      picture.setRegion(cx - edge - 2, 20, 2, 280);
      picture.setRegion(cx + edge, 20, 2, 280);
      picture.setRegion(cx - edge - 2, cy + edge, 2 * edge + 4, 2);
      // The shadow sits on the top timing edge, near the corner where the timing edges meet.
      const Quadrilateral& outline = placed.back().outline;
      const float upX = (outline[1].x - outline[2].x) / (14.0f * kScale);
      const float upY = (outline[1].y - outline[2].y) / (14.0f * kScale);
      const float inX = (outline[0].x - outline[1].x) / (14.0f * kScale);
      const float inY = (outline[0].y - outline[1].y) / (14.0f * kScale);
      const int shadowX = static_cast<int>(outline[1].x + 14.0f * upX + 20.0f * inX);
      const int shadowY = static_cast<int>(outline[1].y + 14.0f * upY + 20.0f * inY);
      picture.setRegion(shadowX - 15, shadowY - 15, 30, 30);
    }
    expectReadsAll(readAll(picture), placed, 4.0f);
  }
}

TEST(TDataMatrixSymbolReader, ReadsASymbolWhoseSolidEdgeRunsOnAlongTheLabel) {
  // Beside a plain symbol, one whose solid edge runs on, a module wide, ten modules past its end
  // (a label's edge or a shadow line in line with it): its L's arm is too long for any outline
  // fitted to it until the arm is cut where the modules beside it end.
  constexpr float kScale = 8.0f;
  std::vector<Placed> placed;
  Common::TBitMatrix picture = drawAll(600, 360,
                                       {{14, 14, "case-177", kScale, 0.0f, 130.0f, 200.0f},
                                        {14, 14, "case-178", kScale, 0.0f, 420.0f, 230.0f}},
                                       1, placed);
  const Quadrilateral& runsOn = placed.back().outline;
  const int left = static_cast<int>(std::lround(runsOn[0].x));
  const int top = static_cast<int>(std::lround(runsOn[0].y));
  picture.setRegion(left, top - 10 * static_cast<int>(kScale), static_cast<int>(kScale),
                    10 * static_cast<int>(kScale));
  expectReadsAll(readAll(picture), placed, 4.0f);
}

TEST(TDataMatrixSymbolReader, SkipsWhatIsDoneAndStopsAtTheLimit) {
  std::vector<Placed> placed;
  std::vector<Symbol> symbols;
  for (int i = 0; i < 9; ++i) {
    symbols.push_back({14, 14, "n" + std::to_string(i), 4.0f, 0.0f,
                       80.0f + 130.0f * static_cast<float>(i % 3),
                       80.0f + 130.0f * static_cast<float>(i / 3)});
  }
  const Common::TBitMatrix picture = drawAll(420, 420, symbols, 2, placed);

  Scan::TReadAreas done;
  done.add(placed[4].outline);  // the middle one, where the centre's detector starts
  done.add(placed[0].outline);
  const std::vector<Scan::TFoundSymbol> rest = readAll(picture, done);
  std::vector<Placed> expected = placed;
  expected.erase(expected.begin() + 4);
  expected.erase(expected.begin());
  expectReadsAll(rest, expected, 4.0f);

  for (const std::size_t limit : {1u, 4u, 9u}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(readAll(picture, {}, limit).size(), limit);
  }
}

TEST(TDataMatrixSymbolReader, GivesWhatTheSingleReaderGives) {
  // Base 256 data: byte-segment metadata, as TDataMatrixReader reports it, with the same points.
  const auto randomize = [](int value, int position) {
    return static_cast<std::uint8_t>((value + (149 * position) % 255 + 1) % 256);
  };
  const std::vector<std::uint8_t> data{66, 231, randomize(2, 3), randomize(0xE9, 4),
                                       randomize(0x41, 5)};
  const Common::TBitMatrix picture = test::renderModules(
      test::buildDataMatrixModules(14, 14, test::dmPadded(data, test::dmDataCapacity(14, 14))), 4,
      3);
  const std::vector<Scan::TFoundSymbol> found = readAll(picture);
  ASSERT_EQ(found.size(), 1u);

  TDataMatrixReader single;
  const auto expected = single.decode(*test::binaryPicture(picture));
  ASSERT_NE(expected, nullptr);
  const TReadResult& result = *found[0].result;
  EXPECT_EQ(result.text(), expected->text());
  EXPECT_EQ(result.rawBytes(), expected->rawBytes());
  ASSERT_NE(result.ResultMetaData(), nullptr);
  EXPECT_TRUE(result.ResultMetaData()->contains(TResultMetadataType::BYTE_SEGMENTS));
  ASSERT_EQ(result.resultPoints().size(), expected->resultPoints().size());
  for (std::size_t i = 0; i < result.resultPoints().size(); ++i) {
    EXPECT_EQ(result.resultPoints()[i]->x(), expected->resultPoints()[i]->x());
    EXPECT_EQ(result.resultPoints()[i]->y(), expected->resultPoints()[i]->y());
  }
  // The outline: 3 modules of quiet zone at 4 pixels, 14 modules.
  const std::vector<Placed> placed{
      {result.text(), {Point{12, 12}, Point{68, 12}, Point{68, 68}, Point{12, 68}}}};
  expectReadsAll(found, placed, 2.0f);
}

TEST(TDataMatrixSymbolReader, PureBarcodeReadsTheOneSymbol) {
  TDecodeHints pure;
  pure.put(TDecodeHintType::PURE_BARCODE);
  const Common::TBitMatrix picture =
      test::renderModules(test::buildDataMatrixForText(12, 26, "pure"), 3, 2);
  const std::vector<Placed> placed{
      {"pure", {Point{6, 6}, Point{84, 6}, Point{84, 42}, Point{6, 42}}}};
  expectReadsAll(readAll(picture, {}, 0, &pure), placed, 0.5f);

  Scan::TReadAreas done;
  done.add(placed[0].outline);
  EXPECT_TRUE(readAll(picture, done, 0, &pure).empty());
}

TEST(TDataMatrixSymbolReader, FindsNothingWithoutASymbol) {
  struct Case {
    std::string name;
    Common::TBitMatrix picture;
  };

  std::vector<Case> cases;
  Common::TBitMatrix noise(640, 480);
  std::mt19937 random(7);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) {
      noise.setBit(x, y, (random() & 1u) != 0);
    }
  }
  cases.push_back({"noise", std::move(noise)});
  // Blocks of random size and shade, like print on a page, and bars.
  Common::TBitMatrix clutter(640, 480);
  for (int i = 0; i < 300; ++i) {
    const int x = static_cast<int>(random() % 620);
    const int y = static_cast<int>(random() % 460);
    clutter.setRegion(x, y, 2 + static_cast<int>(random() % 18),
                      2 + static_cast<int>(random() % 18));
  }
  for (int x = 20; x < 300; x += 7) {
    clutter.setRegion(x, 380, 3, 80);
  }
  cases.push_back({"clutter", std::move(clutter)});
  cases.push_back({"plain", Common::TBitMatrix(300, 200)});
  cases.push_back({"tiny", Common::TBitMatrix(3, 3)});
  TDecodeHints pure;
  pure.put(TDecodeHintType::PURE_BARCODE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(readAll(c.picture).empty());
    EXPECT_TRUE(readAll(c.picture, {}, 0, &pure).empty());
  }
}

}  // namespace
}  // namespace tavoli::Datamatrix
