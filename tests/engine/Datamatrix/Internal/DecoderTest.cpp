/*
 * Checks Data Matrix decoding from the bottom up: the size table, reading codewords from the grid,
 * dealing them into blocks, and the whole decoder with error correction. Known codewords or text
 * are turned into a symbol by the test support functions, and what is read back must equal what
 * went in. Texts are built as Latin-1 while the decoder returns UTF-8, so expected texts pass
 * through utf8FromLatin1 where they may hold a byte above 0x7F. Sizes are given as rows then
 * columns, but TBitMatrix takes width first.
 */
#include "engine/Datamatrix/Internal/Decoder.h"

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Datamatrix/Internal/BitMatrixParser.h"
#include "engine/Datamatrix/Internal/DataBlock.h"
#include "engine/Datamatrix/Internal/Version.h"
#include "engine/Exceptions.h"
#include "tests/support/DataMatrixSymbols.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::Datamatrix::Internal {
namespace {

using test::buildDataMatrixForText;
using test::dmAsciiCodewords;
using test::dmDataCapacity;
using test::dmPlaceCodewords;
using test::dmSymbolFromCodewords;

struct Size {
  int rows;
  int columns;
};

// Every ECC 200 size of ISO/IEC 16022, square then rectangular.
constexpr std::array<Size, 30> kSizes{
    {{10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},   {20, 20},   {22, 22},   {24, 24},
     {26, 26}, {32, 32}, {36, 36}, {40, 40}, {44, 44},   {48, 48},   {52, 52},   {64, 64},
     {72, 72}, {80, 80}, {88, 88}, {96, 96}, {104, 104}, {120, 120}, {132, 132}, {144, 144},
     {8, 18},  {8, 32},  {12, 26}, {12, 36}, {16, 36},   {16, 48}}};

// The values run 11, 48, 85 and so on, modulo 256. As 37 is odd, they repeat only after 256
// codewords, so swapped or shifted codewords show up as a difference unless they are a multiple of
// 256 apart.
std::vector<std::uint8_t> numberedStream(int count) {
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    stream[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  return stream;
}

// The text is Latin-1 and fits the capacity. With room for fewer than 6 codewords the limit of
// capacity / 2 + 3 is at most 5, too little for one pattern, so the result is "A"; from 6 upwards
// the limit does not exceed the capacity.
std::string textFor(int capacity) {
  // Letters, a digit pair and a Latin-1 letter, as long as fits in about half the capacity.
  const std::string pattern = "Data Matrix 42 \xE9 ";
  std::string text;
  while (static_cast<int>(dmAsciiCodewords(text + pattern).size()) <= capacity / 2 + 3) {
    text += pattern;
  }
  return text.empty() ? "A" : text;
}

std::string utf8FromLatin1(const std::string& latin1) {
  std::string result;
  for (const char ch : latin1) {
    // A plain char may be signed, and 0xE9 would then be negative and pass as ASCII. As unsigned
    // it becomes C3 A9.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      result += ch;
    } else {
      result += static_cast<char>(0xC0 | (c >> 6));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

TEST(TVersion, BlocksFillExactlyTheModulesThePlacementReaches) {
  // The placement routine of the standard, run independently of the table, counts the
  // codewords each size holds; the table's blocks must add up to it.
  for (const Size& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    const TVersion* version = TVersion::getVersionForDimensions(size.rows, size.columns);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->symbolSizeRows(), size.rows);
    EXPECT_EQ(version->symbolSizeColumns(), size.columns);
    // Each data region has a border one module wide on every side, hence the 2. A 32 x 32 symbol
    // has 32 / 16 = 2 regions each way, so 28 x 28 = 784 mapping modules and 98 codewords.
    const int regionsDown = size.rows / (version->dataRegionSizeRows() + 2);
    const int regionsAcross = size.columns / (version->dataRegionSizeColumns() + 2);
    // Multiplying back proves that the divisions above left no remainder.
    EXPECT_EQ(regionsDown * (version->dataRegionSizeRows() + 2), size.rows);
    EXPECT_EQ(regionsAcross * (version->dataRegionSizeColumns() + 2), size.columns);
    const int mappingModules = regionsDown * version->dataRegionSizeRows() * regionsAcross *
                               version->dataRegionSizeColumns();
    // The division drops modules that fill no codeword: 12 x 12 maps to 100 modules, which hold 12
    // codewords with 4 left over.
    EXPECT_EQ(version->totalCodewords(), mappingModules / 8);
    int blocks = 0;
    for (const TVersion::TECB& group : version->ecBlocks().ECBBlocksValue()) {
      blocks += group.count();
    }
    // Error correction is about a fifth to a third of the codewords (ISO/IEC 16022 Table 7).
    const int ec = blocks * version->ecBlocks().ECCodewords();
    // Both sides are scaled by 100 to stay in whole numbers. The share must lie strictly between
    // 19 and 63 percent; 10 x 10, with 5 check codewords out of 8, comes close to the top at 500
    // against 504.
    EXPECT_GT(ec * 100, version->totalCodewords() * 19);
    EXPECT_LT(ec * 100, version->totalCodewords() * 63);
  }
}

TEST(TVersion, LooksUpBothDimensions) {
  struct Case {
    int rows;
    int columns;
    int version;  // 0 = none
  };

  // Version numbers follow the order of kSizes, counted from 1. Rows and columns may not be
  // swapped: 8 x 18 is version 25, while 18 x 8 has none.
  constexpr Case cases[] = {{10, 10, 1},  {8, 18, 25},    {18, 8, 0},    {11, 11, 0},
                            {16, 48, 30}, {144, 144, 24}, {146, 146, 0}, {10, 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    const TVersion* version = TVersion::getVersionForDimensions(c.rows, c.columns);
    if (c.version == 0) {
      EXPECT_EQ(version, nullptr);
    } else {
      ASSERT_NE(version, nullptr);
      EXPECT_EQ(version->versionNumber(), c.version);
    }
  }
}

TEST(TBitMatrixParser, ReadsCodewordsInPlacementOrder) {
  // Sizes whose mapping widths take each of the corner shapes (width mod 8 = 0, 4 and others).
  constexpr Size sizes[] = {{10, 10}, {12, 12}, {14, 14}, {16, 16}, {24, 24}, {26, 26},
                            {64, 64}, {8, 18},  {8, 32},  {12, 26}, {16, 48}, {144, 144}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    const TVersion* version = TVersion::getVersionForDimensions(size.rows, size.columns);
    ASSERT_NE(version, nullptr);
    const std::vector<std::uint8_t> stream = numberedStream(version->totalCodewords());
    const Common::TBitMatrix symbol = dmSymbolFromCodewords(size.rows, size.columns, stream);
    TBitMatrixParser parser(symbol);
    // This compares pointers, so the parser must hand out the same table entry as the lookup, not
    // an equal copy.
    ASSERT_EQ(parser.Version(), version);
    const auto codewords = parser.readCodewords();
    ASSERT_TRUE(codewords.has_value());
    EXPECT_EQ(*codewords, stream);
  }
}

TEST(TBitMatrixParser, LeavesTheFixedCornerUnread) {
  // A 12 × 12 symbol maps to 10 × 10 = 100 modules: 12 codewords and 4 modules to spare, the
  // 2 × 2 block in the lower right. Changing them changes nothing; changing a module next to
  // them does.
  const std::vector<std::uint8_t> stream = numberedStream(12);
  Common::TBitMatrix symbol = dmSymbolFromCodewords(12, 12, stream);
  // The coordinates are those of the full symbol, so the one-module border shifts them: mapping
  // module (8, 8) is at (9, 9).
  for (const auto& [x, y] :
       std::array<std::array<int, 2>, 4>{{{9, 9}, {10, 9}, {9, 10}, {10, 10}}}) {
    symbol.flip(x, y);
  }
  EXPECT_EQ(TBitMatrixParser(symbol).readCodewords(), stream);
  // This module is just left of the spare block and belongs to a codeword. The four earlier flips
  // stay in place.
  symbol.flip(8, 10);
  EXPECT_NE(TBitMatrixParser(symbol).readCodewords(), stream);
}

TEST(TBitMatrixParser, ExtractsTheDataRegionsWithoutTheirBorders) {
  const std::vector<std::uint8_t> stream = numberedStream(98);
  const Common::TBitMatrix symbol = dmSymbolFromCodewords(32, 32, stream);
  TBitMatrixParser parser(symbol);
  ASSERT_NE(parser.Version(), nullptr);
  const Common::TBitMatrix extracted = parser.extractDataRegion(symbol);
  // Four regions of 14 x 14 must join without gaps into the 28 x 28 grid that placing the same
  // stream directly gives.
  EXPECT_EQ(extracted, dmPlaceCodewords(28, 28, stream));

  test::expectThrowWithText<EArgumentException>(
      [&] { (void)parser.extractDataRegion(Common::TBitMatrix(32, 30)); },
      "Dimension of bitMarix must match the version size");
}

TEST(TBitMatrixParser, FindsNoVersionForOtherGrids) {
  constexpr Size sizes[] = {{6, 6}, {11, 11}, {18, 8}, {146, 146}, {12, 14}, {10, 11}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    // A grid of unknown size leaves the version null; constructing the parser does not throw.
    EXPECT_EQ(TBitMatrixParser(Common::TBitMatrix(size.columns, size.rows)).Version(), nullptr);
  }
}

// The 2178 codewords are dealt to ten blocks in turn, so position p goes to block p % 10 at index
// p / 10. Eight blocks hold 156 data codewords and two hold 155, each followed by 62 check
// codewords: 8 * 218 + 2 * 217 = 2178. As the data ends at 1557, in block 7, the check codewords
// carry on with block 8. Restarting at block 0 would put them in the wrong blocks.
TEST(TDataBlock, DealsTheLargestSymbolRoundAfterRound) {
  const TVersion* version = TVersion::getVersionForDimensions(144, 144);
  ASSERT_NE(version, nullptr);
  std::vector<std::uint8_t> raw(2178, 0);
  for (int p = 1550; p < 1558; ++p) {
    raw[static_cast<std::size_t>(p)] =
        static_cast<std::uint8_t>(p - 1549);  // index 155, blocks 0–7
  }
  raw[1558] = 0xA8;  // first check codeword: block 8
  raw[1559] = 0xA9;  // block 9
  raw[1560] = 0xA0;  // block 0
  raw[2177] = 0xFF;  // the last one: block 7, its final index
  const std::vector<TDataBlock> blocks = TDataBlock::getDataBlocks(raw, *version);
  ASSERT_EQ(blocks.size(), 10u);
  for (std::size_t b = 0; b < 10; ++b) {
    SCOPED_TRACE(b);
    const bool longer = b < 8;
    EXPECT_EQ(blocks[b].NumDataCodewords(), longer ? 156 : 155);
    EXPECT_EQ(blocks[b].codewords().size(), longer ? 218u : 217u);
    if (longer) {
      EXPECT_EQ(blocks[b].codewords()[155], b + 1);
    }
  }
  EXPECT_EQ(blocks[8].codewords()[155], 0xA8);
  EXPECT_EQ(blocks[9].codewords()[155], 0xA9);
  EXPECT_EQ(blocks[0].codewords()[156], 0xA0);
  EXPECT_EQ(blocks[7].codewords()[217], 0xFF);

  // One codeword too few for the version is refused with an exception.
  test::expectThrowWithText<EArgumentException>(
      [&] { (void)TDataBlock::getDataBlocks(std::vector<std::uint8_t>(2177), *version); },
      "Arguments error");
}

TEST(TDataMatrixDecoder, DecodesEverySize) {
  TDataMatrixDecoder decoder;
  for (const Size& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    const std::string text = textFor(dmDataCapacity(size.rows, size.columns));
    const Common::TBitMatrix symbol = buildDataMatrixForText(size.rows, size.columns, text);
    const auto result = decoder.decode(symbol);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), utf8FromLatin1(text));
    // The raw bytes hold the data codewords with their padding but without the check codewords.
    EXPECT_EQ(static_cast<int>(result->RawBytes().size()), dmDataCapacity(size.rows, size.columns));
  }
}

TEST(TDataMatrixDecoder, CorrectsUpToHalfTheCheckCodewordsOfEachBlock) {
  TDataMatrixDecoder decoder;
  // The fixed seed gives the same damage on each run.
  std::mt19937 random(20261215);
  constexpr Size sizes[] = {{10, 10}, {24, 24}, {52, 52}, {144, 144}, {16, 48}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    const TVersion* version = TVersion::getVersionForDimensions(size.rows, size.columns);
    ASSERT_NE(version, nullptr);
    const std::string text = textFor(dmDataCapacity(size.rows, size.columns));
    const Common::TBitMatrix clean = buildDataMatrixForText(size.rows, size.columns, text);
    const std::vector<std::uint8_t> stream = *TBitMatrixParser(clean).readCodewords();
    int blocks = 0;
    for (const TVersion::TECB& group : version->ecBlocks().ECBBlocksValue()) {
      blocks += group.count();
    }
    // Reed-Solomon needs two check codewords for each error at an unknown place. For 10 x 10, 5 /
    // 2 = 2 errors must be corrected, and the second count, 2 + 1 + 1 = 4, must be refused.
    const int correctable = version->ecBlocks().ECCodewords() / 2;
    for (const int errorsPerBlock : {correctable, correctable + 1 + correctable / 2}) {
      SCOPED_TRACE(errorsPerBlock);
      // Codewords p ≡ b (mod blocks) mostly belong to block b; pick distinct ones per block.
      std::vector<std::uint8_t> damaged = stream;
      for (int b = 0; b < blocks; ++b) {
        std::set<int> picked;
        while (static_cast<int>(picked.size()) < errorsPerBlock) {
          // Leaving out the last round keeps each position inside the stream even when blocks
          // differ in length: for 144 x 144 the round is at most 215, so p is at most 2159 of
          // 2178. There must be more rounds than errors per block, or the loop would not end.
          const int round = static_cast<int>(
              random() % static_cast<unsigned>(version->totalCodewords() / blocks - 1));
          picked.insert(round * blocks + b);
        }
        for (const int p : picked) {
          // The mask is 1 to 255, never 0, so each picked codeword really changes.
          damaged[static_cast<std::size_t>(p)] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
      }
      const auto result = decoder.decode(dmSymbolFromCodewords(size.rows, size.columns, damaged));
      if (errorsPerBlock == correctable) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Text(), utf8FromLatin1(text));
      } else {
        EXPECT_EQ(result, nullptr);
      }
    }
  }
}

TEST(TDataMatrixDecoder, ReadsTheLargestSizeInBothCheckCodewordLayouts) {
  TDataMatrixDecoder decoder;
  const std::string text = textFor(dmDataCapacity(144, 144));
  const std::vector<std::uint8_t> data =
      test::dmPadded(dmAsciiCodewords(text), dmDataCapacity(144, 144));
  // The same data codewords are drawn in both layouts, and the decoder is not told which one it
  // gets.
  for (const bool restarts : {false, true}) {
    SCOPED_TRACE(restarts);
    const auto result = decoder.decode(test::buildDataMatrixModules(144, 144, data, restarts));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), utf8FromLatin1(text));
  }
}

TEST(TDataMatrixDecoder, DecodesRowsOfBooleansAndRefusesOtherShapes) {
  TDataMatrixDecoder decoder;
  const Common::TBitMatrix symbol = buildDataMatrixForText(14, 14, "Rows");
  std::vector<std::vector<bool>> image(14, std::vector<bool>(14));
  for (int i = 0; i < 14; ++i) {
    for (int j = 0; j < 14; ++j) {
      // The outer index is the row, while getBit takes x first.
      image[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = symbol.getBit(j, i);
    }
  }
  const auto result = decoder.decode(image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "Rows");

  // One row of 13 among rows of 14 makes the image ragged. This, an empty image and a 14-wide,
  // 13-high grid each give null.
  image[3].pop_back();
  EXPECT_EQ(decoder.decode(image), nullptr);
  EXPECT_EQ(decoder.decode(std::vector<std::vector<bool>>{}), nullptr);
  EXPECT_EQ(decoder.decode(Common::TBitMatrix(14, 13)), nullptr);
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
