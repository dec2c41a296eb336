#include "engine/OneD/DataBar/LimitedReader.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/OneD/DataBar/LimitedCharacters.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD::DataBar {
namespace {

// zint's DataBar Limited symbols (--dump) of GTIN-13 digits 1501234567890 (the GS1 example,
// (01)15012345678907), 0000000000000, 1999999999999 (the largest) and 0312345678906.
const std::string k1501234567890 = test::modulesFromHex("46 63 6A 74 AD 34 96 37 33 40");
const std::string kZeros = test::modulesFromHex("55 50 20 75 D4 95 55 02 07 40");
const std::string kLargest = test::modulesFromHex("4F 36 B7 D5 6B 15 0B 8D 79 40");
const std::string k0312345678906 = test::modulesFromHex("42 44 54 76 AD 14 DC 93 47 40");

std::optional<std::string> readRow(std::string_view modules, int moduleWidth = 3,
                                   bool mirrored = false) {
  Common::TBitArray bits = test::rowFromModules(modules, moduleWidth, 8);
  if (mirrored) {
    bits.Reverse();
  }
  TDataBarLimitedReader reader;
  const auto result = reader.decodeRow(5, bits, nullptr);
  if (!result) {
    return std::nullopt;
  }
  EXPECT_EQ(result->format(), TBarcodeFormat::DATABAR_LIMITED);
  return result->text();
}

TEST(TDataBarLimitedReader, ReadsAnIndependentEncodersSymbolsAsTheirGtin) {
  struct Case {
    const std::string& modules;
    const char* text;
  };

  const Case cases[] = {
      {k1501234567890, "0115012345678907"},
      {kZeros, "0100000000000000"},
      {kLargest, "0119999999999991"},
      {k0312345678906, "0103123456789064"},
  };
  for (const Case& c : cases) {
    for (const int moduleWidth : {1, 2, 5}) {
      EXPECT_EQ(readRow(c.modules, moduleWidth), c.text) << c.text << " at " << moduleWidth;
    }
    // The scan hands the row mirrored too; read backwards it is no symbol.
    EXPECT_EQ(readRow(c.modules, 3, true), std::nullopt) << c.text;
  }
}

TEST(TDataBarLimitedReader, AChangedCharacterOrMissingGuardReadsNothing) {
  // The left character's last three runs 1 6 3 become 2 6 2: a module moved between its two
  // last bars, still a character, but the check character no longer agrees.
  std::string moved = kZeros;
  ASSERT_EQ(moved.substr(18, 10), "1000000111");
  moved.replace(18, 10, "1100000011");
  EXPECT_EQ(readRow(moved), std::nullopt);
  // The right guard's bar turned light.
  std::string noGuard = kZeros;
  ASSERT_EQ(noGuard[73], '1');
  noGuard[73] = '0';
  EXPECT_EQ(readRow(noGuard), std::nullopt);
}

TEST(DataBarLimitedCharacters, CharacterValuesAndNumbers) {
  // The first value of the first group and of the last: the narrowest widths in order.
  EXPECT_EQ(limitedCharacterValue(std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1, 6, 3}), 0);
  EXPECT_EQ(limitedCharacterValue(std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1, 8}),
            1996939);
  // No group's odd elements sum to 21.
  EXPECT_EQ(limitedCharacterValue(std::vector<int>{3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1}), -1);
  // The link flag adds 1000776 to the left value; a GTIN starts with 0 or 1.
  EXPECT_EQ(limitedNumber(0, 5), 5U);
  EXPECT_EQ(limitedNumber(1000776, 5), 5U);
  EXPECT_EQ(limitedNumber(993260, 0), 1999999531460ULL);
  EXPECT_EQ(limitedNumber(993261, 0), std::nullopt);
}

}  // namespace
}  // namespace tavoli::OneD::DataBar
