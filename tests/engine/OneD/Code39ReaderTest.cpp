#include "engine/OneD/Code39Reader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

// Code 39 characters as narrow (1) and wide (3) elements, a one-module gap between characters.
// The wide elements of each character: bit 8 = first bar.
std::string code39Modules(std::string_view text) {
  static const std::map<char, int> kWide{{'*', 0b010010100}, {'$', 0b010101000},
                                         {'0', 0b000110100}, {'A', 0b100001001},
                                         {'X', 0b010010001}, {'!', 0b111100000}};
  std::string modules;
  for (const char c : text) {
    const int wide = kWide.at(c);
    for (int i = 0; i < 9; ++i) {
      const bool isWide = ((wide >> (8 - i)) & 1) != 0;
      modules.append(isWide ? 3 : 1, i % 2 == 0 ? '1' : '0');
    }
    modules += '0';
  }
  modules.pop_back();
  return modules;
}

std::optional<std::string> read39(std::string_view modules, bool check, bool extended,
                                  int quietModules = 10) {
  Common::TBitArray row = test::rowFromModules(modules, 2, quietModules);
  TCode39Reader reader(check, extended);
  const auto result = reader.decodeRow(3, row, nullptr);
  if (!result) {
    return std::nullopt;
  }
  EXPECT_EQ(result->format(), TBarcodeFormat::CODE_39);
  return result->text();
}

TEST(TCode39Reader, ReadsAnIndependentEncodersSymbolsUnderEachOption) {
  const std::string plain = test::modulesFromHex("96 D6 A5 AD 2D B4 A9 6D");
  const std::string withCheck = test::modulesFromHex("96 D6 A5 AD 2D B4 A9 6B 4B 68");
  const std::string fullAscii = test::modulesFromHex("96 D4 A4 B5 2D 25 29 B5 4A 4A D2 D2 DA");

  struct Case {
    const char* name;
    const std::string& modules;
    bool check;
    bool extended;
    std::optional<std::string> text;
  };

  const Case cases[] = {
      {"plain", plain, false, false, "ABC"},
      // A + B + C = 10 + 11 + 12 = 33, the position of X.
      {"check character verified and removed", withCheck, true, false, "ABC"},
      {"check character kept without the option", withCheck, false, false, "ABCX"},
      {"plain data fails the check", plain, true, false, std::nullopt},
      {"full ASCII", fullAscii, false, true, "a:b"},
      {"full ASCII pairs kept without the option", fullAscii, false, false, "+A/Z+B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read39(c.modules, c.check, c.extended), c.text);
  }
}

TEST(TCode39Reader, CheckOptionNeedsTextBeforeAndAfterTheCheckCharacter) {
  struct Case {
    const char* name;
    const char* symbol;
    std::optional<std::string> text;
  };

  const Case cases[] = {
      {"no characters at all", "**", std::nullopt},
      {"only a valid check character", "*0*", std::nullopt},
      {"$ is its own check character", "*$$*", "$"},
      {"wrong check character", "*AX*", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read39(code39Modules(c.symbol), true, false), c.text);
  }
}

TEST(TCode39Reader, CheckCharacterCountsEveryOneOfTheFortyThreeValues) {
  // "Z" is 35: the digit after it picks the check character among the seven symbols that follow
  // the letters, whose values the start/stop "*" must not shift (zint --vers=1 --dump).
  struct Case {
    const char* check;
    const char* hex;
    const char* text;
  };

  const Case cases[] = {
      {"-", "96 D4 DA B4 AD 2B 69 6D", "Z1"}, {".", "96 D4 DA AC AD 95 A9 6D", "Z2"},
      {" ", "96 D4 DA B6 55 35 A9 6D", "Z3"}, {"$", "96 D4 DA A9 AD 24 A9 6D", "Z4"},
      {"/", "96 D4 DA B4 D5 25 29 6D", "Z5"}, {"+", "96 D4 DA AC D5 29 29 6D", "Z6"},
      {"%", "96 D4 DA A9 6D 49 29 6D", "Z7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    const std::string modules = test::modulesFromHex(c.hex);
    EXPECT_EQ(read39(modules, true, false), c.text);
    EXPECT_EQ(read39(modules, false, false), std::string(c.text) + c.check);
  }
}

TEST(TCode39Reader, StopNeedsHalfItsWidthOfWhiteUnlessAtTheRowEnd) {
  const std::string symbol = code39Modules("*A*");
  EXPECT_EQ(read39(symbol, false, false), "A");
  EXPECT_EQ(read39(symbol, false, false, 0), "A");
  // The stop character is 15 modules wide: six modules of white are too few.
  EXPECT_EQ(read39(symbol + "0000001", false, false), std::nullopt);
  EXPECT_EQ(read39(symbol + "000000001", false, false), "A");
}

TEST(TCode39Reader, RejectsACharacterWithFourWideElements) {
  EXPECT_EQ(read39(code39Modules("*!*"), false, false), std::nullopt);
}

// A character's wide elements are the runs wider than its fourth widest, whatever their
// widths; it reads only when three are wider and none makes half of their width.
TEST(TCode39Reader, ClassifiesACharacterByItsThreeWidestRuns) {
  // '*' with narrow 1 and wide 3, a gap, then 'A' (wide: first, sixth and ninth), a gap, '*'.
  const std::vector<int> asterisk{1, 3, 1, 1, 3, 1, 3, 1, 1};

  struct Case {
    std::vector<int> a;
    bool reads;
  };

  const Case cases[] = {
      {{3, 1, 1, 1, 1, 3, 1, 1, 3}, true},
      // Uneven wide and narrow runs, as a photographed row shows them.
      {{4, 1, 2, 1, 2, 3, 1, 2, 3}, true},
      {{3, 1, 1, 1, 2, 3, 1, 1, 3}, true},
      // The third widest no wider than the fourth: never exactly three wide.
      {{3, 1, 1, 1, 3, 3, 1, 1, 3}, false},
      {{3, 1, 1, 1, 1, 3, 1, 1, 1}, false},
      // One wide element half the wide width.
      {{2, 1, 1, 1, 1, 2, 1, 1, 4}, false},
  };
  for (const Case& c : cases) {
    std::vector<int> runs = asterisk;
    for (const std::vector<int>* character : {&c.a, &asterisk}) {
      runs.push_back(1);
      runs.insert(runs.end(), character->begin(), character->end());
    }
    EXPECT_EQ(read39(test::modulesFromRuns(runs), false, false),
              c.reads ? std::optional<std::string>("A") : std::nullopt)
        << ::testing::PrintToString(c.a);
  }
}

TEST(TCode39Reader, ExpandsFullAsciiByTheStandardTable) {
  struct Case {
    const char* encoded;
    std::string expanded;
  };

  const Case cases[] = {
      {"+A", "a"},
      {"$M", "\r"},
      {"/Z", ":"},
      {"/A", "!"},
      {"%A", "\x1B"},
      {"%E", "\x1F"},
      {"%F", ";"},
      {"%J", "?"},
      {"%K", "["},
      {"%O", "_"},
      {"%P", "{"},
      {"%T", "\x7F"},
      {"%U", std::string(1, '\0')},
      {"%V", "@"},
      {"%W", "`"},
      {"A%X", ""},
      {"/P", ""},
      {"AB+", ""},
      {"X+-", ""},
      {"AB-. ", "AB-. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(TCode39Reader::expandFullAscii(c.encoded), c.expanded);
  }
}

TEST(TCode39Reader, ReadersWithOtherOptionsRunSideBySide) {
  // Options and buffers are per reader: two readers on two threads each keep their own view.
  const std::string withCheck = test::modulesFromHex("96 D6 A5 AD 2D B4 A9 6B 4B 68");
  const auto run = [&withCheck](bool check, std::string* last) {
    Common::TBitArray row = test::rowFromModules(withCheck);
    auto reader = std::make_unique<TCode39Reader>(check, false);
    for (int i = 0; i < 200; ++i) {
      const auto result = reader->decodeRow(i, row, nullptr);
      *last = result ? result->text() : "<none>";
      // A reader made and destroyed meanwhile must not take anything of the others with it.
      TCode39Reader(!check, true);
    }
  };
  std::string checked;
  std::string kept;
  std::thread first(run, true, &checked);
  std::thread second(run, false, &kept);
  first.join();
  second.join();
  EXPECT_EQ(checked, "ABC");
  EXPECT_EQ(kept, "ABCX");
}

}  // namespace
}  // namespace tavoli::OneD
