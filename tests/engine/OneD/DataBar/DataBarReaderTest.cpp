#include "engine/OneD/DataBar/DataBarReader.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/OneD/DataBar/CharacterValue.h"
#include "engine/OneD/DataBar/ElementString.h"
#include "engine/OneD/DataBar/Finder.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD::DataBar {
namespace {

// zint's DataBar Omnidirectional symbols (--dump) of GTIN-13 digits 0950110153000 and
// 2001234567890, and the two rows of its DataBar Stacked symbol of the second.
const std::string k0950110153000 = test::modulesFromHex("41 41 47 F9 7B 5C 8D B1 7E 0C ED CD");
const std::string k2001234567890 = test::modulesFromHex("51 D0 4F E1 4D BE C1 29 60 1C 6D 8D");
const std::string kStackedTop = test::modulesFromHex("51 D0 4F E1 4D BE 8");
const std::string kStackedBottom = test::modulesFromHex("B0 4A 58 07 1B 63 4");

std::optional<std::string> readRow(TDataBarReader& reader, std::string_view modules, int row = 5,
                                   bool mirrored = false) {
  Common::TBitArray bits = test::rowFromModules(modules, 3, 8);
  if (mirrored) {
    bits.Reverse();
  }
  const auto result = reader.decodeRow(row, bits, nullptr);
  if (!result) {
    return std::nullopt;
  }
  EXPECT_EQ(result->format(), TBarcodeFormat::DATABAR);
  return result->text();
}

TEST(TDataBarReader, ReadsAnIndependentEncodersSymbolsAsTheirGtin) {
  TDataBarReader reader;
  EXPECT_EQ(readRow(reader, k0950110153000), "0109501101530003");
  EXPECT_EQ(readRow(reader, k2001234567890), "0120012345678909");
  // Upside down the halves' finders read as no finder: the scan reads the row mirrored instead.
  TDataBarReader fresh;
  EXPECT_EQ(readRow(fresh, k2001234567890, 5, true), std::nullopt);
}

TEST(TDataBarReader, ACharacterOrFinderChangedBreaksTheChecksum) {
  // The first data character's runs 5 1 1 1 become 4 1 2 1: still a character, another value.
  std::string changed = k0950110153000;
  ASSERT_EQ(changed.substr(2, 8), "00000101");
  changed.replace(2, 8, "00001001");
  TDataBarReader reader;
  EXPECT_EQ(readRow(reader, changed), std::nullopt);
}

TEST(TDataBarReader, JoinsTheRowsOfAStackedSymbol) {
  TDataBarReader reader;
  EXPECT_EQ(readRow(reader, kStackedTop, 10), std::nullopt);
  EXPECT_EQ(readRow(reader, kStackedBottom, 30), "0120012345678909");
  // Halves far apart on the picture are not one symbol's, nor are halves after a reset.
  TDataBarReader apart;
  EXPECT_EQ(readRow(apart, kStackedTop, 10), std::nullopt);
  EXPECT_EQ(readRow(apart, kStackedBottom, 1000), std::nullopt);
  // Nor halves that do not lie above each other.
  TDataBarReader shifted;
  EXPECT_EQ(readRow(shifted, kStackedTop, 10), std::nullopt);
  EXPECT_EQ(readRow(shifted, std::string(30, '0') + kStackedBottom, 30), std::nullopt);
  reader.reset();
  EXPECT_EQ(readRow(reader, kStackedBottom, 30), std::nullopt);
}

TEST(DataBarCharacters, WidthsValueCountsSequencesInOrder) {
  struct Case {
    std::vector<int> widths;
    int maxWidth;
    bool needsNarrow;
    int expected;
  };

  // Four widths summing to 5: 1112 1121 1211 2111, in that order.
  const Case cases[] = {
      {{1, 1, 1, 2}, 8, false, 0},
      {{1, 1, 2, 1}, 8, false, 1},
      {{2, 1, 1, 1}, 8, false, 3},
      // Sum 8 in four widths, no width over 2: only 2222.
      {{2, 2, 2, 2}, 2, false, 0},
      // Sum 8 with a narrow width: 1115 first; 2222 has none.
      {{1, 1, 1, 5}, 8, true, 0},
      {{2, 2, 2, 2}, 8, true, -1},
      // Wider than allowed.
      {{1, 1, 1, 5}, 4, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(widthsValue(c.widths, c.maxWidth, c.needsNarrow), c.expected);
  }
}

TEST(DataBarCharacters, ModuleWidthsRoundRunsToValidGroups) {
  std::array<int, 8> widths{};
  // The first outer character of k0950110153000 (5 1 1 1 5 1 1 1) at 3.4 pixels a module with
  // blur taking a pixel from each bar: the odd elements must still sum to an even number.
  const std::array<int, 8> runs{16, 4, 3, 4, 16, 4, 3, 4};
  ASSERT_TRUE(moduleWidths(runs, 16, true, widths));
  EXPECT_EQ(widths, (std::array<int, 8>{5, 1, 1, 1, 5, 1, 1, 1}));
  EXPECT_EQ(outerCharacterValue(widths), 131);
  // The same character's inner neighbour read from the middle: 2 3 1 1 1 2 1 4 is 203.
  EXPECT_EQ(innerCharacterValue(std::array<int, 8>{2, 3, 1, 1, 1, 2, 1, 4}), 203);
  EXPECT_EQ(innerCharacterValue(std::array<int, 8>{2, 2, 2, 2, 2, 2, 2, 1}), -1);
}

TEST(DataBarFinder, MatchesTheNineFindersWithinHalfAModule) {
  EXPECT_EQ(finderValue(std::array<int, 5>{9, 24, 6, 3, 3}), 0);
  EXPECT_EQ(finderValue(std::array<int, 5>{3, 9, 27, 3, 3}), 8);
  EXPECT_EQ(finderValue(std::array<int, 5>{6, 21, 12, 4, 2}), 4);
  EXPECT_EQ(finderValue(std::array<int, 5>{6, 18, 12, 3, 6}), -1);
  EXPECT_EQ(finderValue(std::array<int, 5>{1, 1, 1, 1, 1}), -1);
}

TEST(DataBarElementString, AddsTheGtinCheckDigit) {
  EXPECT_EQ(gtinElementString(950110153000), "0109501101530003");
  EXPECT_EQ(gtinElementString(0), "0100000000000000");
  EXPECT_EQ(gtinElementString(9999999999999), "0199999999999997");
}

}  // namespace
}  // namespace tavoli::OneD::DataBar
