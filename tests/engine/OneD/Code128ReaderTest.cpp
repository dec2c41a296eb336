/*
 * Feeds rows of bars to the Code 128 reader and checks text, code values, end points and symbology
 * identifier. The rows come from module strings dumped by zint, or from code128Modules, which
 * builds them from code numbers and so can hold a wrong check character or a misplaced start code.
 * readRow draws both at two pixels a module and decodes them with a new reader, so no state passes
 * from one case to the next.
 */
#include "engine/OneD/Code128Reader.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

// The reader's own character table builds sequences an encoder would never make (bad check
// characters, start codes inside the data); the zint fixtures check the table itself.
std::span<const int> character(int code) {
  // Six runs make a whole character for start, data and check codes; the stop has a seventh, so it
  // is appended as modules instead.
  return std::span<const int>(TCode128Reader::kCodePatterns[static_cast<std::size_t>(code)])
      .first(6);
}

// Modules of start code + data codes + check character (+ `checkOffset`) + stop.
std::string code128Modules(const std::vector<int>& codes, int checkOffset = 0) {
  std::string modules;
  // The start code counts once here and the loop adds it with weight 0, so the data codes weigh 1,
  // 2, 3 and so on. For {104, 33, 34, 35} the sum is 104 + 33 + 68 + 105 = 310, and 310 % 103 = 1.
  // codes must not be empty.
  int sum = codes.front();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    modules += test::modulesFromRuns(character(codes[i]));
    sum += static_cast<int>(i) * codes[i];
  }
  const int check = (sum + checkOffset) % 103;
  modules += test::modulesFromRuns(character(check));
  return modules + "1100011101011";
}

std::unique_ptr<TReadResult> readRow(std::string_view modules, bool gs1 = false,
                                     int quietModules = 10) {
  Common::TBitArray row = test::rowFromModules(modules, 2, quietModules);
  TDecodeHints hints;
  if (gs1) {
    hints.put(TDecodeHintType::ASSUME_GS1);
  }
  TCode128Reader reader;
  return reader.decodeRow(7, row, &hints);
}

TEST(TCode128Reader, ReadsAnIndependentEncodersSymbols) {
  struct Case {
    const char* name;
    const char* hex;  // zint --dump
    bool gs1;
    const char* text;
  };

  const Case cases[] = {
      {"code set B", "D2 18 A2 C8 65 0C A1 1E B2 86 3A C", false, "Hello"},
      {"code set C", "D3 96 72 2C 71 6C 29 BD A7 96 3A C", false, "1234567890"},
      {"code set A", "D0 94 62 1A 45 8C 25 8E B", false, "A\tB"},
      {"FNC4 into the upper half", "D2 12 C2 F7 43 48 69 8E B", false, "a\xC3\xA9"},
      {"GS1", "D3 9E BB 36 64 8C 5D 89 33 66 EE D9 92 63 22 5E EA 31 16 27 34 BC C7 58", true,
       "]C1010950110153000310AB1"},
      {"GS1 without the hint: the same data without the identifier",
       "D3 9E BB 36 64 8C 5D 89 33 66 EE D9 92 63 22 5E EA 31 16 27 34 BC C7 58", false,
       "010950110153000310AB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = readRow(test::modulesFromHex(c.hex), c.gs1);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), c.text);
    EXPECT_EQ(result->format(), TBarcodeFormat::CODE_128);
  }
}

TEST(TCode128Reader, ReportsCodeValuesAndEndPoints) {
  const auto result = readRow(test::modulesFromHex("D3 96 72 2C 71 6C 29 BD A7 96 3A C"));
  ASSERT_NE(result, nullptr);
  // Check character (105 + 1*12 + 2*34 + 3*56 + 4*78 + 5*90) mod 103 = 85.
  EXPECT_EQ(result->rawBytes(), (std::vector<std::uint8_t>{105, 12, 34, 56, 78, 90, 85, 106}));
  const auto& points = result->resultPoints();
  ASSERT_EQ(points.size(), 2u);
  // Start character at modules 10-21 (pixels 20-42); stop's six runs 11 modules from module 87.
  EXPECT_EQ(points[0]->x(), 31.0f);
  // The stop starts at module 10 + 7 * 11 = 87, after quiet zone, start, five digit pairs and
  // check. Half of its 11 counted modules is 11 pixels; the final bar is left out.
  EXPECT_EQ(points[1]->x(), 174.0f + 11.0f);
  EXPECT_EQ(points[0]->y(), 7.0f);
}

TEST(TCode128Reader, InterpretsShiftsAndFunctionCharacters) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    // An empty string expects a result without text, nullopt expects no result at all.
    std::optional<std::string> text;
  };

  // In set B code 33 is 'A' (65), and FNC4 adds 128: 193, which is C3 81 in UTF-8. Both check
  // value cases end on 102, the number of FNC1: 104 + 33 + 66 + 105 = 308 and 105 + 102 + 24 + 180
  // = 411 leave 102 after division by 103. That must neither cost a data character nor add a
  // separator. Literals are split because a hex escape would swallow a following 'A'.
  const Case cases[] = {
      {"only start, check and stop", {104}, ""},
      {"FNC4 then 33 in set B", {104, 100, 33}, "\xC3\x81"},
      {"FNC4 twice latches, twice again releases",
       {104, 100, 100, 33, 33, 100, 100, 33},
       "\xC3\x81\xC3\x81"
       "A"},
      {"single FNC4 while latched", {104, 100, 100, 100, 33, 33}, "A\xC3\x81"},
      {"FNC4 then 1 in set A", {103, 101, 1}, "\xC2\xA1"},
      {"SHIFT in set B reads one character of set A",
       {104, 98, 65, 33},
       "\x01"
       "A"},
      {"check value of 96 or more keeps all text", {104, 33, 33, 35}, "AAC"},
      {"check value of FNC1 in a GS1 symbol adds no separator", {105, 102, 12, 60}, "1260"},
      {"FNC1 first is no character", {105, 102, 12}, "12"},
      {"start code inside the data", {104, 33, 103, 33}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = readRow(code128Modules(c.codes));
    if (!c.text) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), *c.text);
  }
}

TEST(TCode128Reader, Fnc1PositionSetsTheIdentifierAndLaterOnesSeparateFields) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    bool gs1Hint;
    std::string text;
    std::string identifier;  // empty for the plain ]C0
  };

  // An FNC1 straight after the start, or after a mere code set change, gives ]C1; after one letter
  // or one digit pair it gives ]C2. Neither leaves a separator, while a later one becomes \x1D.
  // The hint only spells the identifier out in the text of a ]C1 symbol, so it changes nothing
  // after two letters.
  const Case cases[] = {
      {"GS1: identifier spelt out under the hint",
       {105, 102, 12, 102, 34},
       true,
       "]C112\x1D"
       "34",
       "]C1"},
      {"GS1 without the hint: the same separator",
       {105, 102, 12, 102, 34},
       false,
       "12\x1D"
       "34",
       "]C1"},
      {"GS1 after a code set change", {104, 99, 102, 12}, false, "12", "]C1"},
      {"FNC1 after one letter", {104, 33, 102, 34, 35}, false, "ABC", "]C2"},
      {"FNC1 after one digit pair", {105, 12, 102, 34}, false, "1234", "]C2"},
      {"FNC1 after more data separates",
       {104, 33, 34, 102, 35},
       true,
       "AB\x1D"
       "C",
       ""},
      {"two FNC1 at the start: the second separates",
       {105, 102, 102, 12},
       false,
       "\x1D"
       "12",
       "]C1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = readRow(code128Modules(c.codes), c.gs1Hint);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), c.text);
    std::string identifier;
    if (const TResultMetaData* meta = result->ResultMetaData()) {
      for (const auto& [type, value] : *meta) {
        if (type == TResultMetadataType::SYMBOLOGY_IDENTIFIER) {
          // The cast to a reference throws if the value is of another kind, which fails the test.
          // Without metadata the identifier stays empty.
          identifier = dynamic_cast<const TStringMetadata&>(*value).Value();
        }
      }
    }
    EXPECT_EQ(identifier, c.identifier);
  }
}

TEST(TCode128Reader, RejectsBadCheckCharactersAndMissingQuietZones) {
  const std::vector<int> codes{104, 33, 34, 35};
  ASSERT_NE(readRow(code128Modules(codes)), nullptr);
  EXPECT_EQ(readRow(code128Modules(codes, 1)), nullptr);
  // A symbol right at the row's edges needs no quiet zone there.
  EXPECT_NE(readRow(code128Modules(codes), false, 0), nullptr);
  // Four modules of white after a bar are less than half the start character.
  EXPECT_EQ(readRow("110000" + code128Modules(codes), false, 10), nullptr);
  // Trailing white of about 6.5 modules is needed after the stop.
  EXPECT_EQ(readRow(code128Modules(codes) + "000011", false, 10), nullptr);
}

}  // namespace
}  // namespace tavoli::OneD
