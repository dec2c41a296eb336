#include "engine/OneD/CodabarReader.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

// zint's symbols (--dump), each character's runs one or two modules wide.
const std::string kA40156B = test::modulesFromHex("B2 56 95 4D 59 6A 52 B4 96");
const std::string kWholeAlphabet =
    test::modulesFromHex("B2 55 35 65 4B 65 56 96 A5 2B 4B 53 56 95 4D 59 5A DB 6B 6D AB 6D 25 8");
const std::string kC12345D = test::modulesFromHex("A4 D5 95 2D 95 5A 5A 95 32");
// "A12345B" with zint's modulo-16 check character ("0") before the stop.
const std::string kChecked = test::modulesFromHex("B2 55 95 2D 95 5A 5A 95 4D 25 8");

std::optional<std::string> readRow(const Common::TBitArray& row, bool returnStartEnd = true,
                                   bool checkDigit = false) {
  Common::TBitArray copy = row;
  TCodabarReader reader(returnStartEnd, checkDigit);
  const auto result = reader.decodeRow(7, copy, nullptr);
  if (!result) {
    return std::nullopt;
  }
  EXPECT_EQ(result->format(), TBarcodeFormat::CODABAR);
  return result->text();
}

std::optional<std::string> read(std::string_view modules, int quietModules = 10) {
  return readRow(test::rowFromModules(modules, 2, quietModules));
}

// The module string's runs with one-module runs drawn `narrow` pixels wide and two-module runs
// `wide`, bars and spaces apart: a printer's ratio and its ink spread.
Common::TBitArray printed(std::string_view modules, int narrowBar, int wideBar, int narrowSpace,
                          int wideSpace, int quiet = 40) {
  std::vector<int> runs;
  std::string_view rest = modules.substr(0, modules.find_last_of('1') + 1);
  while (!rest.empty()) {
    const std::size_t length = std::min(rest.find_first_not_of(rest[0]), rest.size());
    const bool bar = rest[0] == '1';
    runs.push_back(length == 1 ? (bar ? narrowBar : narrowSpace) : (bar ? wideBar : wideSpace));
    rest.remove_prefix(length);
  }
  int width = 2 * quiet;
  for (const int run : runs) {
    width += run;
  }
  Common::TBitArray row(width);
  int x = quiet;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i % 2 == 0) {
      row.setRange(x, x + runs[i]);
    }
    x += runs[i];
  }
  return row;
}

TEST(TCodabarReader, ReadsAnIndependentEncodersSymbols) {
  EXPECT_EQ(read(kA40156B), "A40156B");
  EXPECT_EQ(read(kWholeAlphabet), "A0123456789-$:/.+B");
  EXPECT_EQ(read(kC12345D), "C12345D");
}

TEST(TCodabarReader, ReadsEveryRatioAndPrintGainOfCheapPrinters) {
  struct Case {
    const char* name;
    int narrowBar;
    int wideBar;
    int narrowSpace;
    int wideSpace;
  };

  const Case cases[] = {
      {"2:1", 3, 6, 3, 6},
      {"2.5:1", 4, 10, 4, 10},
      {"3:1", 3, 9, 3, 9},
      {"bars grown by ink", 5, 10, 3, 8},
      {"bars thinned", 3, 8, 5, 10},
      {"uneven ratios of bars and spaces", 4, 8, 4, 13},
      {"one pixel narrow", 1, 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Common::TBitArray row =
        printed(kWholeAlphabet, c.narrowBar, c.wideBar, c.narrowSpace, c.wideSpace);
    EXPECT_EQ(readRow(row), "A0123456789-$:/.+B");
  }
  // Too close to tell narrow from wide, and too far apart to be one symbol's runs.
  EXPECT_EQ(readRow(printed(kWholeAlphabet, 6, 7, 6, 7)), std::nullopt);
  EXPECT_EQ(readRow(printed(kWholeAlphabet, 2, 14, 2, 14)), std::nullopt);
}

TEST(TCodabarReader, OptionsDropTheCheckCharacterAndTheStartAndStop) {
  const Common::TBitArray row = test::rowFromModules(kChecked);
  EXPECT_EQ(readRow(row), "A123450B");
  EXPECT_EQ(readRow(row, true, true), "A12345B");
  EXPECT_EQ(readRow(row, false, true), "12345");
  EXPECT_EQ(readRow(row, false, false), "123450");
  // Without its check character the symbol fails the check.
  EXPECT_EQ(readRow(test::rowFromModules(kA40156B), true, true), std::nullopt);
}

TEST(TCodabarReader, VerifiesTheModulo16Check) {
  // A=16, B=17: 16 + 1 + 2 + 3 + 4 + 5 + 0 + 17 = 48.
  EXPECT_TRUE(TCodabarReader::verifyCheckCharacter("A123450B"));
  EXPECT_FALSE(TCodabarReader::verifyCheckCharacter("A123451B"));
  // "+" is 15 and D 19: 16 + 15 + 19 + 14 (".") = 64.
  EXPECT_TRUE(TCodabarReader::verifyCheckCharacter("A+.D"));
  EXPECT_FALSE(TCodabarReader::verifyCheckCharacter("A1*B"));
}

TEST(TCodabarReader, NeedsQuietZonesAndThreeDataCharacters) {
  // zint's "B12B" and "D999D".
  EXPECT_EQ(read(test::modulesFromHex("92 D5 95 2D 25 8")), std::nullopt);
  EXPECT_EQ(read(test::modulesFromHex("A6 5A 56 95 A5 53 2")), "D999D");
  // Bars two modules after the stop, or before the start, are not a quiet zone.
  const std::string stray = "11001";
  EXPECT_EQ(read(kA40156B + "00" + stray), std::nullopt);
  EXPECT_EQ(read(stray + "00" + kA40156B), std::nullopt);
  EXPECT_EQ(read(kA40156B + "000000000" + stray), "A40156B");
  // The row's edges count as quiet.
  EXPECT_EQ(read(kA40156B, 0), "A40156B");
}

TEST(TCodabarReader, ReadsPastAStartThatLeadsNowhereAndNeverBackwards) {
  // A lone start character, then the symbol: the first start fails, the second reads.
  const std::string lone = kA40156B.substr(0, 10);
  EXPECT_EQ(read(lone + std::string(12, '0') + kC12345D), "C12345D");
  // Mirrored, the stop characters read as no start character.
  Common::TBitArray row = test::rowFromModules(kWholeAlphabet);
  row.Reverse();
  EXPECT_EQ(readRow(row), std::nullopt);
}

TEST(TCodabarReader, CharacterOfSplitsEachCharacterOnItsOwn) {
  struct Case {
    std::vector<int> runs;
    char expected;
  };

  const Case cases[] = {
      {{2, 2, 2, 2, 2, 5, 5}, '0'},  {{5, 2, 2, 2, 2, 5, 2}, '5'},
      {{6, 3, 6, 3, 6, 3, 3}, '.'},  {{3, 2, 7, 2, 7, 2, 7}, '+'},
      {{2, 2, 5, 5, 2, 5, 2}, 'A'},  {{2, 6, 2, 6, 2, 2, 6}, 'B'},
      {{2, 2, 2, 5, 5, 5, 2}, 'D'},  {{2, 2, 2, 2, 2, 2, 2}, '\0'},
      {{5, 2, 5, 2, 2, 2, 2}, '\0'},  // two wide bars: no character
      {{2, 5, 5, 5, 2, 5, 2}, '\0'},  // three wide spaces
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCodabarReader::characterOf(c.runs), c.expected);
  }
}

}  // namespace
}  // namespace tavoli::OneD
