#include "engine/OneD/OneDSymbolReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/OneD/Code128Reader.h"
#include "engine/OneD/Code39Reader.h"
#include "engine/OneD/Code93Reader.h"
#include "engine/OneD/EAN13Reader.h"
#include "engine/OneD/EAN8Reader.h"
#include "engine/OneD/ITFReader.h"
#include "engine/OneD/UPCAReader.h"
#include "engine/OneD/UPCEReader.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

using Scan::TFoundSymbol;
using Scan::TReadAreas;
using test::LinearPlacement;

// zint's modules.
const std::string kHello = test::modulesFromHex("D2 18 A2 C8 65 0C A1 1E B2 86 3A C");  // Code 128
const std::string kTavoli =
    test::modulesFromHex("D2 1B 8A 58 7A 48 F5 94 21 A6 D8 C7 58");  // Code 128
// EAN-13 5012345678900 with the add-on 12: 95 modules, then the gap and the add-on.
const std::string kEanWithAddOn =
    test::modulesFromHex("A3 59 9B 7A 8D CA A8 44 91 D3 97 2A 02 CC A4 C");
const std::string kCode39A1 = test::modulesFromHex("96 D6 A5 B4 AD 2D A");

std::vector<TFoundSymbol> readAll(std::unique_ptr<TOneDReader> rowReader,
                                  const Platform::TBitmap& picture,
                                  const TDecodeHints* hints = nullptr,
                                  const TReadAreas& done = TReadAreas{}, std::size_t limit = 0) {
  const auto image = test::binaryBitmapOf(picture);
  TOneDSymbolReader reader(std::move(rowReader));
  return reader.readAll(*image, hints, done, limit);
}

std::vector<TFoundSymbol> readCode128(const Platform::TBitmap& picture,
                                      const TReadAreas& done = TReadAreas{},
                                      std::size_t limit = 0) {
  return readAll(std::make_unique<TCode128Reader>(), picture, nullptr, done, limit);
}

// The box a placement's bars cover: left, top, right, bottom (inclusive pixels). zint's dumps
// end in light padding, which leads when the symbol is turned.
std::array<float, 4> boxOf(const LinearPlacement& p) {
  const auto size = static_cast<int>(p.modules.size());
  const auto first = static_cast<int>(p.modules.find_first_of('1'));
  const auto last = static_cast<int>(p.modules.find_last_of('1'));
  const int left = p.left + (p.upsideDown ? size - 1 - last : first) * p.moduleWidth;
  const int right = p.left + (p.upsideDown ? size - first : last + 1) * p.moduleWidth - 1;
  return {static_cast<float>(left), static_cast<float>(p.top), static_cast<float>(right),
          static_cast<float>(p.top + p.height - 1)};
}

Quadrilateral outlineOf(const LinearPlacement& p) {
  const auto [left, top, right, bottom] = boxOf(p);
  if (p.upsideDown) {
    return {Point{right, bottom}, Point{left, bottom}, Point{left, top}, Point{right, top}};
  }
  return {Point{left, top}, Point{right, top}, Point{right, bottom}, Point{left, bottom}};
}

// The found symbol whose outline's centre lies in the placement's box, or nullptr.
const TFoundSymbol* foundAt(const std::vector<TFoundSymbol>& found, const LinearPlacement& p) {
  const auto [left, top, right, bottom] = boxOf(p);
  for (const TFoundSymbol& symbol : found) {
    float x = 0.0f;
    float y = 0.0f;
    for (const Point& corner : symbol.position) {
      x += 0.25f * corner.x;
      y += 0.25f * corner.y;
    }
    if (x >= left && x <= right && y >= top && y <= bottom) {
      return &symbol;
    }
  }
  return nullptr;
}

// Rows are read every kRowStep pixels and the points are the centres of the start and stop
// patterns (Code 128's stop is 13 modules wide).
void expectOutline(const Quadrilateral& actual, const LinearPlacement& p) {
  const Quadrilateral expected = outlineOf(p);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].x, expected[i].x, 7.5f * static_cast<float>(p.moduleWidth));
    EXPECT_NEAR(actual[i].y, expected[i].y, static_cast<float>(kRowStep - 1));
  }
}

TEST(TOneDSymbolReader, ReadsEachSymbolOfASceneOnceWithItsOutline) {
  struct Symbol {
    std::string text;
    LinearPlacement placement;
  };

  struct Case {
    const char* name;
    int width;
    int height;
    std::vector<Symbol> symbols;
  };

  const Case cases[] = {
      {"two on one row",
       480,
       100,
       {{"Hello", {kHello, 2, 20, 20, 60}}, {"Tavoli", {kTavoli, 2, 250, 20, 60}}}},
      {"stacked with a small gap",
       240,
       110,
       {{"Hello", {kHello, 2, 20, 10, 40}}, {"Tavoli", {kTavoli, 2, 20, 58, 40}}}},
      {"the same text side by side",
       460,
       80,
       {{"Hello", {kHello, 2, 20, 10, 60}}, {"Hello", {kHello, 2, 250, 10, 60}}}},
      {"the same text stacked",
       240,
       110,
       {{"Hello", {kHello, 2, 20, 10, 40}}, {"Hello", {kHello, 2, 20, 58, 40}}}},
      {"a sheet of four identical labels",
       460,
       110,
       {{"Hello", {kHello, 2, 20, 10, 40}},
        {"Hello", {kHello, 2, 250, 10, 40}},
        {"Hello", {kHello, 2, 20, 58, 40}},
        {"Hello", {kHello, 2, 250, 58, 40}}}},
      {"one tall symbol", 240, 260, {{"Hello", {kHello, 2, 20, 7, 240}}}},
      {"upside down", 240, 100, {{"Hello", {kHello, 2, 20, 20, 60, true}}}},
      {"upside down beside upright",
       480,
       100,
       {{"Hello", {kHello, 2, 20, 20, 60, true}}, {"Tavoli", {kTavoli, 2, 250, 20, 60}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LinearPlacement> placements;
    for (const Symbol& s : c.symbols) {
      placements.push_back(s.placement);
    }
    const auto found = readCode128(test::renderLinearScene(c.width, c.height, placements));
    ASSERT_EQ(found.size(), c.symbols.size());
    for (const Symbol& s : c.symbols) {
      SCOPED_TRACE(s.placement.left);
      SCOPED_TRACE(s.placement.top);
      const TFoundSymbol* symbol = foundAt(found, s.placement);
      ASSERT_NE(symbol, nullptr);
      EXPECT_EQ(symbol->result->text(), s.text);
      expectOutline(symbol->position, s.placement);
    }
  }
}

TEST(TOneDSymbolReader, ReadsUpsideDownAheadOfBarsItCannotRead) {
  // Read forwards, neither stretch decodes, and looking past the first blanks it; read backwards,
  // the upside-down symbol comes first.
  const LinearPlacement placements[] = {{kHello, 2, 20, 20, 60, true}, {kCode39A1, 2, 280, 20, 60}};
  const auto found = readCode128(test::renderLinearScene(480, 100, placements));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].result->text(), "Hello");
}

// A smudge across the bars (blur, a scratch) splits a symbol's reads; on either side of it, within
// a quarter of the symbol's length, they are one symbol.
TEST(TOneDSymbolReader, JoinsASymbolAcrossASmudgedBand) {
  std::string smudge;
  while (smudge.size() < kHello.size()) {
    smudge += "1100";
  }
  smudge.resize(kHello.size());
  const std::vector<LinearPlacement> halves{
      {kHello, 2, 20, 10, 40}, {smudge, 2, 20, 50, 12}, {kHello, 2, 20, 62, 40}};
  const auto found = readCode128(test::renderLinearScene(240, 120, halves));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].result->text(), "Hello");
  expectOutline(found[0].position, {kHello, 2, 20, 10, 92});
}

TEST(TOneDSymbolReader, RowsLeftOutOfFocusEndASymbolOnlyWhereItsBarsEnd) {
  // A symbol whose middle rows are out of focus (glare broke its patch of bars in two) is one
  // symbol; two like symbols with plain paper between, out of focus too, are two.
  const std::vector<LinearPlacement> tall{{kHello, 2, 20, 10, 90}};
  const std::vector<LinearPlacement> stacked{{kHello, 2, 20, 10, 35}, {kHello, 2, 20, 65, 35}};
  for (const std::vector<LinearPlacement>& placements : {tall, stacked}) {
    const Platform::TBitmap picture = test::renderLinearScene(240, 110, placements);
    std::vector<std::uint8_t> focus(110, 1);
    std::fill(focus.begin() + 45, focus.begin() + 65, 0);
    const auto image = test::binaryBitmapOf(picture);
    TOneDSymbolReader reader(std::make_unique<TCode128Reader>());
    reader.focusRows(focus);
    const auto found = reader.readAll(*image, nullptr, TReadAreas{}, 0);
    ASSERT_EQ(found.size(), placements.size());
    for (const LinearPlacement& p : placements) {
      const TFoundSymbol* symbol = foundAt(found, p);
      ASSERT_NE(symbol, nullptr);
      expectOutline(symbol->position, p);
    }
  }
}

TEST(TOneDSymbolReader, FollowsATiltedSymbolDownThePicture) {
  // Strips a row high, each ten rows a module further right: one symbol, its outline slanted.
  std::vector<LinearPlacement> placements;
  for (int y = 0; y < 100; ++y) {
    placements.push_back({kTavoli, 2, 20 + 2 * (y / 10), 10 + y, 1});
  }
  const auto found = readCode128(test::renderLinearScene(300, 120, placements));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].result->text(), "Tavoli");
  const Quadrilateral& q = found[0].position;
  // Rows 10 and 105 are the first and last read.
  EXPECT_EQ(q[0].y, 10.0f);
  EXPECT_EQ(q[3].y, 105.0f);
  EXPECT_EQ(q[3].x - q[0].x, 18.0f);
  EXPECT_EQ(q[2].x - q[1].x, 18.0f);
}

TEST(TOneDSymbolReader, AnEanAddOnCountsOnceTwoRowsShowIt) {
  const std::string main = kEanWithAddOn.substr(0, 95);
  const std::string addOn = kEanWithAddOn.substr(95);

  struct Case {
    const char* name;
    int addOnTop;
    int addOnHeight;
    std::string expected;
  };

  // Rows 0, 5, 10, … are read (the picture is 120 high); the add-on's bars start lower, as
  // printers draw them.
  const Case cases[] = {
      {"the add-on's bars on many rows", 40, 70, "12"},
      {"on one row only", 49, 3, ""},
      {"no add-on", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<LinearPlacement> placements{
        {main, 2, 20, 10, 100}, {addOn, 2, 20 + 95 * 2, c.addOnTop, c.addOnHeight}};
    const auto found =
        readAll(std::make_unique<TEAN13Reader>(), test::renderLinearScene(320, 120, placements));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].result->text(), "5012345678900");
    EXPECT_EQ(TEAN13Reader().describeMore(*found[0].result), c.expected);
    expectOutline(found[0].position, placements[0]);
  }
}

TEST(TOneDSymbolReader, WeaklyCheckedSymbologiesNeedTwoRows) {
  struct Case {
    const char* name;
    int top;
    int height;
    std::size_t expected;
  };

  // Rows 0, 5, 10, … are read.
  const Case cases[] = {
      {"crossed by one row", 9, 3, 0},
      {"crossed by two rows", 9, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinearPlacement placement{kCode39A1, 2, 20, c.top, c.height};
    const auto found = readAll(std::make_unique<TCode39Reader>(false, false),
                               test::renderLinearScene(160, 40, {&placement, 1}));
    ASSERT_EQ(found.size(), c.expected);
    if (c.expected > 0) {
      EXPECT_EQ(found[0].result->text(), "A1");
    }
  }
}

// ITF looks for its stop pattern from the row's far end: beside another symbol on the same rows
// it reads the first once the row is cut after it, and never a shorter number out of the middle
// of a longer one.
TEST(TOneDSymbolReader, ReadsTwoItfSymbolsSideBySide) {
  const std::string first = test::modulesFromHex("A8 BB A2 38 AE 8B 8B AE E8 8E 8B 8B A");
  const std::string second = test::modulesFromHex("A8 EB 8A 88 EE EB 8A 3B 8A 8E 8");
  const std::vector<LinearPlacement> placements{{first, 2, 20, 10, 60}, {second, 2, 300, 10, 60}};
  const auto found =
      readAll(std::make_unique<TITFReader>(), test::renderLinearScene(560, 80, placements));
  std::vector<std::string> texts;
  for (const TFoundSymbol& symbol : found) {
    texts.push_back(symbol.result->text());
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"0123456789", "98765432"}));
}

// ITF tries only the first start pattern it meets: two stretches of print before a label on the
// same rows (text, speckle) each hold one, and the row still reaches the symbol.
TEST(TOneDSymbolReader, ReadsPastTwoStretchesOfPrintBeforeASymbol) {
  // Runs of one pixel: narrow elements 2, wide ones 5 (a ratio of 2.5, as printed).
  const auto scaled = [](std::string_view modules) {
    std::string pixels;
    for (std::size_t i = 0; i < modules.size();) {
      std::size_t run = 1;
      while (i + run < modules.size() && modules[i + run] == modules[i]) {
        ++run;
      }
      pixels.append(run == 1 ? 2 : 5, modules[i]);
      i += run;
    }
    return pixels;
  };
  const std::string itf = scaled(test::modulesFromHex("A8 BB A2 38 AE 8B 8B AE E8 8E 8B 8B A"));
  // Narrow bars and spaces, then wider ones: a start pattern that decodes to nothing.
  const std::string print = test::modulesFromRuns(std::vector<int>{
      2, 2, 2, 2, 6, 2, 4, 4, 2, 6, 6, 2, 2, 4, 4, 6, 2, 2, 6, 4, 2, 2, 4, 6, 2, 4, 6, 2, 2, 4, 2});
  const std::vector<LinearPlacement> placements{
      {print, 1, 20, 10, 60}, {print, 1, 160, 10, 60}, {itf, 1, 300, 10, 60}};
  const auto found =
      readAll(std::make_unique<TITFReader>(), test::renderLinearScene(600, 80, placements));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].result->text(), "0123456789");
}

TEST(TOneDSymbolReader, SkipsWhatIsDoneAndStopsAtTheLimit) {
  const std::vector<LinearPlacement> placements{
      {kHello, 2, 20, 10, 40}, {kTavoli, 2, 250, 10, 40}, {kHello, 2, 20, 58, 40}};
  const Platform::TBitmap picture = test::renderLinearScene(480, 110, placements);

  TReadAreas done;
  done.add(outlineOf(placements[0]), 2.0f);
  const auto rest = readCode128(picture, done);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(foundAt(rest, placements[0]), nullptr);
  EXPECT_NE(foundAt(rest, placements[1]), nullptr);
  EXPECT_NE(foundAt(rest, placements[2]), nullptr);

  for (const std::size_t limit : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(readCode128(picture, TReadAreas{}, limit).size(), std::min<std::size_t>(limit, 3));
  }
}

TEST(TOneDSymbolReader, NoiseGivesNothing) {
  Platform::TBitmap picture(400, 300);
  std::mt19937 random(5);
  for (int y = 0; y < picture.Height(); ++y) {
    auto line = picture.ScanLine(y);
    for (std::size_t x = 0; x < line.size(); x += 3) {
      const auto value = static_cast<std::uint8_t>(random() & 0xFF);
      line[x] = line[x + 1] = line[x + 2] = value;
    }
  }
  const std::vector<std::function<std::unique_ptr<TOneDReader>()>> readers{
      [] { return std::make_unique<TCode128Reader>(); },
      [] { return std::make_unique<TCode39Reader>(false, false); },
      [] { return std::make_unique<TCode93Reader>(); },
      [] { return std::make_unique<TITFReader>(); },
      [] { return std::make_unique<TEAN13Reader>(); },
      [] { return std::make_unique<TEAN8Reader>(); },
      [] { return std::make_unique<TUPCAReader>(); },
      [] { return std::make_unique<TUPCEReader>(); },
  };
  TDecodeHints hints;
  hints.put(TDecodeHintType::TRY_HARDER);
  for (std::size_t i = 0; i < readers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(readAll(readers[i](), picture, &hints).empty());
  }
}

// Reads the first dark run of at least 20 pixels on a row as "run", its ends as the points.
class RunReader final : public TOneDReader {
 public:
  // One dark run makes a whole symbol here.
  [[nodiscard]] int minimumBars() const noexcept override { return 1; }

  std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                         const TDecodeHints*) override {
    for (int start = row.getNextSet(0); start < row.Size();) {
      const int end = row.getNextUnset(start);
      if (end - start >= 20) {
        const auto y = static_cast<float>(rowNumber);
        return std::make_unique<TReadResult>(
            "run", std::vector<std::uint8_t>{},
            std::vector<IResultPointPtr>{
                TResultPointHelpers::CreateResultPoint(static_cast<float>(start), y),
                TResultPointHelpers::CreateResultPoint(static_cast<float>(end - 1), y)},
            TBarcodeFormat::CODE_128);
      }
      start = row.getNextSet(end);
    }
    return nullptr;
  }
};

TEST(TOneDSymbolReader, TurnedPassReadsWhatRowsCannotAndNothingTwice) {
  enum class Expect : std::uint8_t { Nothing, Unturned, Turned };

  struct Case {
    const char* name;
    LinearPlacement block;  // a dark rectangle: one module, `moduleWidth` wide
    bool tryHarder;
    bool doneOverBlock;
    Expect expected;
  };

  const std::string bar = "1";
  // The picture is 120 by 100 pixels; rows and turned rows 0, 5, 10, … are read.
  const Case cases[] = {
      {"a square, read by both passes", {bar, 40, 30, 30, 40}, true, false, Expect::Unturned},
      {"a tall block without try harder", {bar, 10, 40, 10, 60}, false, false, Expect::Nothing},
      {"a tall block, read turned", {bar, 10, 40, 10, 60}, true, false, Expect::Turned},
      {"a tall block inside done", {bar, 10, 40, 10, 60}, true, true, Expect::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDecodeHints hints;
    if (c.tryHarder) {
      hints.put(TDecodeHintType::TRY_HARDER);
    }
    TReadAreas done;
    if (c.doneOverBlock) {
      done.add(outlineOf(c.block), 1.0f);
    }
    const auto found = readAll(std::make_unique<RunReader>(),
                               test::renderLinearScene(120, 100, {&c.block, 1}), &hints, done);
    if (c.expected == Expect::Nothing) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    const TResultMetaData* meta = found[0].result->ResultMetaData();
    const auto [left, top, right, bottom] = boxOf(c.block);
    const Quadrilateral& q = found[0].position;
    if (c.expected == Expect::Unturned) {
      EXPECT_EQ(meta, nullptr);
      EXPECT_EQ(q[0].x, left);
      EXPECT_EQ(q[2].x, right);
      continue;
    }
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(
        dynamic_cast<const TIntegerMetadata&>(*meta->at(TResultMetadataType::ORIENTATION)).Value(),
        270);
    // Read top to bottom, the block's own top-left is the picture's top-right; the points
    // follow into the input frame.
    EXPECT_NEAR(q[0].x, right, static_cast<float>(kRowStep));
    EXPECT_EQ(q[0].y, top);
    EXPECT_EQ(q[1].y, bottom);
    EXPECT_NEAR(q[3].x, left, static_cast<float>(kRowStep));
    EXPECT_EQ(found[0].result->resultPoints()[1]->y(), bottom);
  }
}

// Reads whatever lies under x = 50 as "TRUE", but as "FALS" on row 70 (a row that passes the
// check with two characters wrong), and what lies under x = 250 as "LONE".
class MisreadingReader final : public TOneDReader {
 public:
  // One dark run makes a whole symbol here.
  [[nodiscard]] int minimumBars() const noexcept override { return 1; }

  std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                         const TDecodeHints*) override {
    const auto read = [rowNumber](const char* text, float left, float right) {
      const auto y = static_cast<float>(rowNumber);
      return std::make_unique<TReadResult>(
          text, std::vector<std::uint8_t>{},
          std::vector<IResultPointPtr>{TResultPointHelpers::CreateResultPoint(left, y),
                                       TResultPointHelpers::CreateResultPoint(right, y)},
          TBarcodeFormat::CODE_128);
    };
    if (row.GetBit(50)) {
      return read(rowNumber == 70 ? "FALS" : "TRUE", 10.0f, 99.0f);
    }
    if (row.GetBit(250)) {
      return read("LONE", 200.0f, 289.0f);
    }
    return nullptr;
  }
};

TEST(TOneDSymbolReader, ALoneRowsReadWhereOtherRowsAgreeIsAMisread) {
  const std::string bar = "1";
  const std::array<LinearPlacement, 2> blocks{{{bar, 90, 10, 20, 53}, {bar, 90, 200, 88, 5}}};
  const auto found =
      readAll(std::make_unique<MisreadingReader>(), test::renderLinearScene(320, 100, blocks));
  std::vector<std::string> texts;
  for (const TFoundSymbol& symbol : found) {
    texts.push_back(symbol.result->text());
  }
  std::sort(texts.begin(), texts.end());
  // A lone row's read away from any other still counts: Code 128 needs no second row.
  EXPECT_EQ(texts, (std::vector<std::string>{"LONE", "TRUE"}));
}

}  // namespace
}  // namespace tavoli::OneD
