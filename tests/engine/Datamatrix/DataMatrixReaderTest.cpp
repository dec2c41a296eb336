#include "engine/Datamatrix/DataMatrixReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/Detector.h"
#include "engine/DecodeHints.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"
#include "tests/support/BinaryPicture.h"
#include "tests/support/DataMatrixSymbols.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/PeerReadSet.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::Datamatrix {
namespace {

// Reads a picture through the real greyscale and binarizer pipeline.
std::unique_ptr<TReadResult> readPicture(const Common::TBitMatrix& picture,
                                         const TDecodeHints* hints = nullptr) {
  TDataMatrixReader reader;
  return reader.decode(*test::binaryPicture(picture), hints);
}

TEST(TDataMatrixReader, ReadsSquareAndRectangularSymbolsWithTheirCorners) {
  struct Case {
    int rows;
    int columns;
    int scale;
  };

  constexpr Case cases[] = {{10, 10, 4}, {24, 24, 3}, {64, 64, 3},
                            {8, 18, 5},  {12, 36, 4}, {16, 48, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    const std::string text = std::to_string(c.rows * 1000 + c.columns);
    constexpr int kQuiet = 3;
    const auto result = readPicture(test::renderModules(
        test::buildDataMatrixForText(c.rows, c.columns, text), c.scale, kQuiet));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), text);
    EXPECT_EQ(result->format(), TBarcodeFormat::DATA_MATRIX);
    EXPECT_EQ(result->ResultMetaData(), nullptr);
    // Top-left, bottom-left, bottom-right, top-right: on the symbol's outline, within a module.
    const float left = static_cast<float>(kQuiet * c.scale);
    const float top = left;
    const float right = left + static_cast<float>(c.columns * c.scale);
    const float bottom = top + static_cast<float>(c.rows * c.scale);
    const float expected[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    ASSERT_EQ(result->resultPoints().size(), 4u);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(result->resultPoints()[static_cast<std::size_t>(i)]->x(), expected[i][0],
                  static_cast<float>(c.scale) + 1.0f);
      EXPECT_NEAR(result->resultPoints()[static_cast<std::size_t>(i)]->y(), expected[i][1],
                  static_cast<float>(c.scale) + 1.0f);
    }
  }
}

TEST(TDataMatrixReader, ReadsSymbolsTurnedByAnyAngle) {
  const Common::TBitMatrix modules = test::buildDataMatrixForText(20, 20, "Turned about");
  // Near the diagonals (45° and its multiples) the transition counts between the rough corners
  // go astray, and the size comes from the fitted edges instead.
  for (const float degrees :
       {10.0f, 37.0f, 45.0f, 90.0f, 130.0f, 135.0f, 180.0f, 225.0f, 250.0f, 290.0f, 315.0f}) {
    SCOPED_TRACE(degrees);
    const auto result = readPicture(test::renderRotated(modules, 6.0f, degrees, 220, 220));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "Turned about");
  }
}

TEST(TDataMatrixReader, ReadsASymbolAwayFromTheCentreOfABusyPicture) {
  // The middle of the picture holds a dark block crossed by rules that run to the edges, so the
  // search from the centre fails; the symbol sits in a corner.
  Common::TBitMatrix picture(480, 360);
  picture.setRegion(200, 140, 80, 80);
  picture.setRegion(0, 178, 480, 3);
  picture.setRegion(238, 0, 3, 360);
  const Common::TBitMatrix symbol =
      test::renderModules(test::buildDataMatrixForText(18, 18, "in the corner"), 4, 2);
  const int left = 360;
  const int top = 230;
  for (int y = 0; y < symbol.height(); ++y) {
    for (int x = 0; x < symbol.width(); ++x) {
      picture.setBit(left + x, top + y, symbol.getBit(x, y));
    }
  }

  const auto result = readPicture(picture);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "in the corner");
  ASSERT_EQ(result->resultPoints().size(), 4u);
  for (const IResultPointPtr& point : result->resultPoints()) {
    EXPECT_GE(point->x(), left);
    EXPECT_GE(point->y(), top);
  }
}

TEST(TDataMatrixReader, ReadsATiltedLabelWithANarrowMarginInADarkScene) {
  // A label a margin wider than the symbol all round, turned by 25 degrees, on a scene that is
  // dark up to its margin: no box around the symbol has light sides.
  struct Case {
    const char* scene;
    int margin;
    // Dark stripes three pixels wide every `stripePeriod` pixels; 0 for a wholly dark scene.
    int stripePeriod;
  };

  constexpr Case cases[] = {
      {"stripes running into a two-module margin", 2, 12},
      // The scene beyond a quiet zone one module wide is closer than half a module's join.
      {"solid dark round a one-module margin", 1, 0},
  };
  const Common::TBitMatrix symbol = test::buildDataMatrixForText(18, 18, "tilted label");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const int side = 18 + 2 * c.margin;
    Common::TBitMatrix withMargin(side, side);
    Common::TBitMatrix label(side, side);
    label.setRegion(0, 0, side, side);
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 18; ++x) {
        withMargin.setBit(x + c.margin, y + c.margin, symbol.getBit(x, y));
      }
    }
    const Common::TBitMatrix ink = test::renderRotated(withMargin, 5.0f, 25.0f, 360, 280);
    const Common::TBitMatrix paper = test::renderRotated(label, 5.0f, 25.0f, 360, 280);
    Common::TBitMatrix picture(360, 280);
    for (int y = 0; y < 280; ++y) {
      for (int x = 0; x < 360; ++x) {
        picture.setBit(
            x, y,
            paper.getBit(x, y) ? ink.getBit(x, y) : c.stripePeriod == 0 || x % c.stripePeriod < 3);
      }
    }

    const auto result = readPicture(picture);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "tilted label");
  }
}

TEST(TDataMatrixReader, Base256DataBecomesByteSegmentMetadata) {
  // ASCII "A", then Base 256 latch, length 2 and the bytes 0xE9, 0x41, each randomised for its
  // position (ISO/IEC 16022 Annex B).
  const auto randomize = [](int value, int position) {
    return static_cast<std::uint8_t>((value + (149 * position) % 255 + 1) % 256);
  };
  const std::vector<std::uint8_t> data{66, 231, randomize(2, 3), randomize(0xE9, 4),
                                       randomize(0x41, 5)};
  const auto result = readPicture(test::renderModules(
      test::buildDataMatrixModules(14, 14, test::dmPadded(data, test::dmDataCapacity(14, 14))), 4,
      3));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(),
            "A\xC3\xA9"
            "A");
  ASSERT_NE(result->ResultMetaData(), nullptr);
  EXPECT_FALSE(result->ResultMetaData()->contains(TResultMetadataType::ERROR_CORRECTION_LEVEL));
  const auto& value = result->ResultMetaData()->at(TResultMetadataType::BYTE_SEGMENTS);
  const auto* segments = dynamic_cast<const TByteSegmentsMetadata*>(value.get());
  ASSERT_NE(segments, nullptr);
  ASSERT_EQ(segments->Value()->Count(), 1);
  EXPECT_EQ((*segments->Value())[0], (std::vector<std::uint8_t>{0xE9, 0x41}));
}

TEST(TDataMatrixReader, PureSymbolPathSamplesModuleCentresAndCarriesNoPoints) {
  const Common::TBitMatrix modules = test::buildDataMatrixForText(10, 10, "123456");
  // 4 pixels a module, so the 10 × 10 symbol spans 40 × 40 pixels and is sampled at offset 2.
  Common::TBitMatrix picture = test::renderModules(modules, 4, 2);
  const auto grid = TDataMatrixReader::samplePureGrid(picture);
  ASSERT_TRUE(grid.has_value());
  EXPECT_EQ(*grid, modules);

  TDecodeHints hints;
  hints.put(TDecodeHintType::PURE_BARCODE);
  for (const auto& [rows, columns] : {std::pair{10, 10}, std::pair{16, 36}}) {
    const auto result = readPicture(
        test::renderModules(test::buildDataMatrixForText(rows, columns, "123456"), 3, 2), &hints);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "123456");
    EXPECT_TRUE(result->resultPoints().empty());
  }
}

TEST(TDataMatrixReader, PureSymbolRefusesMoreThan144Modules) {
  // A one-pixel first dark run at the top left and a dark pixel 199 pixels away: 200 modules.
  Common::TBitMatrix image(200);
  image.setBit(0, 0, true);
  image.setBit(199, 199, true);
  EXPECT_FALSE(TDataMatrixReader::samplePureGrid(image).has_value());
  image.setBit(150, 150, true);
  Common::TBitMatrix small(150);
  small.setBit(0, 0, true);
  small.setBit(143, 143, true);
  EXPECT_TRUE(TDataMatrixReader::samplePureGrid(small).has_value());
}

TEST(TDataMatrixReader, FindsNothingWithoutASymbol) {
  struct Case {
    std::string name;
    Common::TBitMatrix picture;
  };

  Common::TBitMatrix shapes(120, 100);
  shapes.setRegion(40, 30, 40, 40);
  shapes.setRegion(90, 10, 5, 80);
  // A fine checkerboard: hundreds of transitions on every side of the object.
  Common::TBitMatrix checkerboard(400, 400);
  for (int y = 50; y < 350; ++y) {
    for (int x = 50; x < 350; ++x) {
      if (((x + y) & 1) == 0) {
        checkerboard.setBit(x, y, true);
      }
    }
  }
  std::vector<Case> cases;
  cases.push_back({"shapes", std::move(shapes)});
  cases.push_back({"fine checkerboard", std::move(checkerboard)});
  cases.push_back({"smaller than the starting box", Common::TBitMatrix(10, 60)});
  cases.push_back({"tiny", Common::TBitMatrix(3, 3)});
  TDecodeHints pure;
  pure.put(TDecodeHintType::PURE_BARCODE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readPicture(c.picture), nullptr);
    EXPECT_EQ(readPicture(c.picture, &pure), nullptr);
  }
}

TEST(TDataMatrixDetector, CountsTransitionsAndJudgesCornerCandidates) {
  // Columns alternate dark and light in pairs: 0–1 dark, 2–3 light, …
  Common::TBitMatrix image(40, 20);
  for (int x = 0; x < 40; x += 4) {
    image.setRegion(x, 0, 2, 20);
  }
  const Internal::TDataMatrixDetector detector(image);
  const auto point = [](float x, float y) {
    return TResultPointHelpers::CreateResultPoint(x, y);
  };

  struct Case {
    std::string name;
    float x0, y0, x1, y1;
    int transitions;
  };

  const Case cases[] = {
      {"across the stripes", 0.0f, 5.0f, 16.0f, 5.0f, 7},
      {"backwards, the end pixel unread", 16.0f, 5.0f, 0.0f, 5.0f, 8},
      {"truncated coordinates", 0.9f, 5.9f, 4.9f, 5.2f, 1},
      {"steep, along a stripe", 1.0f, 0.0f, 1.0f, 19.0f, 0},
      {"diagonal", 0.0f, 0.0f, 8.0f, 8.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detector.transitionsBetween(point(c.x0, c.y0), point(c.x1, c.y1)).Transitions,
              c.transitions);
  }
  EXPECT_FALSE(detector.isValid(*point(5.0f, 0.0f)));
  EXPECT_TRUE(detector.isValid(*point(0.0f, 5.0f)));
  EXPECT_FALSE(detector.isValid(*point(40.0f, 5.0f)));
  EXPECT_FALSE(detector.isValid(*point(5.0f, 20.0f)));
  EXPECT_TRUE(detector.isValid(*point(39.5f, 19.5f)));

  const Common::TBitMatrix tiny(10, 30);
  EXPECT_EQ(Internal::TDataMatrixDetector(tiny).detect(), nullptr);
}

TEST(TDataMatrixReader, ReadsPhotographedSymbolsAsDmtxreadDoes) {
  // Photographed and pasted-in symbols with the text dmtxread reads from each (empty when it
  // reads nothing); the whole set is one of the opt-in real-world tests.
  const std::filesystem::path folder =
      std::filesystem::path(TAVOLI_FIXTURES_DIR) / "realworld" / "datamatrix";
  const int read = test::readPeerSet(folder, TBarcodeFormat::DATA_MATRIX,
                                     [](const std::string&, const TReadResult* result) {
                                       // What dmtxread reads nothing from holds no symbol.
                                       EXPECT_EQ(result, nullptr);
                                     });
  EXPECT_EQ(read, 7);
}

}  // namespace
}  // namespace tavoli::Datamatrix
