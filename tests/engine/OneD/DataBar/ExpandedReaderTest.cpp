#include "engine/OneD/DataBar/ExpandedReader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/OneD/DataBar/ExpandedElementString.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD::DataBar {
namespace {

std::optional<std::string> readRow(std::string_view modules, int moduleWidth = 3,
                                   bool mirrored = false) {
  Common::TBitArray bits = test::rowFromModules(modules, moduleWidth, 8);
  if (mirrored) {
    bits.Reverse();
  }
  TDataBarExpandedReader reader;
  const auto result = reader.decodeRow(5, bits, nullptr);
  if (!result) {
    return std::nullopt;
  }
  EXPECT_EQ(result->format(), TBarcodeFormat::DATABAR_EXPANDED);
  return result->text();
}

// zint's DataBar Expanded symbols (--dump) of GS1 data, one per way of packing it: the GTIN
// compressed alone or with weights, dates, amounts and currencies, or none, with digits,
// capitals and other ISO 646 characters in the general-purpose field.
struct TSymbol {
  const char* hex;
  const char* text;
};

const TSymbol kSymbols[] = {
    {"42 21 AF F0 B3 0B D7 9B EB C0 E2 C3 71 ED 78 FC 28", "0100012345678905"},
    {"5C 24 6F F0 A2 02 D7 E7 AB C0 E3 BE 56 C5 F8 FC 2D 08 44", "10ABC123"},
    {"5C 82 6F F0 B8 4C 57 B9 8B C0 E5 C7 77 AF 18 FC 2B 09 F4", "01900123456789083103001750"},
    {"58 CC 2F F0 A4 43 DC E2 8B C0 E7 5F B5 04 18 FC 28 11 A4", "01906141410000153202000150"},
    {"48 63 6F F0 B8 65 1A 06 2B F0 E9 C0 94 FB 98 FC 2E C1 24 79 62 FF 38 DE 85",
     "0198898765432106320201234515991231"},
    {"47 58 2F F0 A1 97 1A 06 2B F0 E9 C0 94 FB 98 FC 2C 35 87 60 D2 FF 39 09 8D",
     "0198898765432106310301223317100101"},
    {"5C 37 2F F0 A7 13 DA 06 2B E0 69 C0 94 FB 98 FC 29 63 86 9C 62 FF 39 BE F4 25 8E 7E 0B 70 "
     "D9 78 E6 BF E6 7B 1D 10 85 98 02 8",
     "01988987654321063102012233111001012"
     "1A1"},
    {"44 3D 2F F0 B0 6C 9A 06 2B E0 69 C0 94 FB 98 FC 2B 0B E4 0E A2 FF 39 BE F5 11 C6 3C 0A",
     "01988987654321063922"
     "1234\x1d"
     "10AB"},
    {"46 C2 6F F0 AC 13 9A 06 2B F0 E9 C0 94 FB 98 FC 2F 16 F4 F8 BA FF 38 DE 5D",
     "01988987654321063932978123"
     "4"},
    {"53 89 EF F0 AA 03 16 FC EB E0 64 17 77 8E 48 FC 2E 36 F7 72 22 FF 39 28 1C D9 82 30 0B A9 "
     "F9 E3 AC BF E6 8",
     "21abc-/%&xyz\x1d"
     "1012"},
    {"43 D4 2F F0 B8 23 51 3D EB E0 6F E9 B7 E7 28 FC 2F 3A 16 E1 A2 FF 39 A4 3C 7B D6 3C 0A",
     "80040012345678901234567"},
};

TEST(TDataBarExpandedReader, ReadsAnIndependentEncodersSymbolsAsTheirElementStrings) {
  for (const TSymbol& symbol : kSymbols) {
    const std::string modules = test::modulesFromHex(symbol.hex);
    for (const int moduleWidth : {1, 3}) {
      EXPECT_EQ(readRow(modules, moduleWidth), symbol.text) << symbol.text;
    }
    EXPECT_EQ(readRow(modules, 2, true), std::nullopt) << symbol.text;
  }
}

TEST(TDataBarExpandedReader, AChangedCheckCharacterOrACutRowReadsNothing) {
  const std::string modules = test::modulesFromHex(kSymbols[4].hex);
  // The check character's runs 2 1 4 2 3 2 1 2: a module moved from its second bar to its
  // third (1 3 instead of 2 2), still a character, but not the one the data calls for.
  std::string changed = modules;
  ASSERT_EQ(changed.substr(2, 17), "00100001100011011");
  changed.replace(9, 7, "1000111");
  EXPECT_EQ(readRow(changed), std::nullopt);
  // A row that shows the symbol only up to its last pair.
  EXPECT_EQ(readRow(modules.substr(0, modules.size() - 30)), std::nullopt);
}

// One scan line of a stacked symbol's row, two pixels a module, on line `row` of the scan; every
// line as wide as a picture's.
std::optional<std::string> read(TDataBarExpandedReader& reader, std::string modules, int row,
                                bool mirrored) {
  modules.resize(110, '0');
  Common::TBitArray bits = test::rowFromModules(modules, 2, 8);
  if (mirrored) {
    bits.Reverse();
  }
  const auto result = reader.decodeRow(row, bits, nullptr);
  return result ? std::optional(result->text()) : std::nullopt;
}

TEST(TDataBarExpandedReader, JoinsTheRowsOfAStackedSymbol) {
  // zint's DataBar Expanded Stacked symbol of (01)98898765432106(3202)012345(15)991231: its
  // first row (finders A1 C2) and its second (B1 D2), which reads from right to left.
  const std::string top = test::modulesFromHex("48 63 6F F0 B8 65 1A 06 2B F0 E9 C0 94");
  const std::string bottom = test::modulesFromHex("A1 7B 1C FF 46 9E 24 83 74 3F 19 DF 28");
  TDataBarExpandedReader reader;
  EXPECT_EQ(read(reader, top, 10, false), std::nullopt);
  EXPECT_EQ(read(reader, bottom, 50, false), std::nullopt);
  EXPECT_EQ(read(reader, bottom, 50, true), "0198898765432106320201234515991231");
  // Read again further down the same row, not from the first row's scan lines once all are seen.
  EXPECT_EQ(read(reader, bottom, 55, true), "0198898765432106320201234515991231");
  EXPECT_EQ(read(reader, top, 12, false), std::nullopt);
  // Without the first row there is no symbol; nor after a reset.
  reader.reset();
  EXPECT_EQ(read(reader, bottom, 50, true), std::nullopt);
}

TEST(TDataBarExpandedReader, JoinsStackedRowsReadBothWaysRoundAndInParts) {
  // zint's DataBar Expanded Stacked symbol of (01)93754747838784(3202)261394(15)550126(10)AZL5TTNH
  // in rows of two pairs (--cols=2); its second and fourth rows read from right to left.
  const std::string rows[] = {
      test::modulesFromHex("47 96 6F F0 A1 9D D0 E4 2B C0 28 87 74"),
      test::modulesFromHex("AE 47 1C 0F 46 87 61 85 74 3F 17 BB 88"),
      test::modulesFromHex("59 BC 23 C0 B0 22 9A 70 6B F0 EF 67 14"),
      test::modulesFromHex("B1 8E 9C FF 42 47 29 C4 F4 03 16 1F 28"),
  };
  const std::string text = "019375474783878432022613941555012610AZL5TTNH";
  // The last row as it reads (a one-module guard, two pairs of 49 modules, a guard), and what a
  // scan line tilted across it keeps of it: its first pair, then a bar where the line leaves
  // the row; or its second pair after the bar and space that end the first.
  std::string last = rows[3].substr(0, rows[3].find_last_of('1') + 1);
  std::reverse(last.begin(), last.end());
  const std::string firstPair = last.substr(0, 50) + "1";
  const std::string secondPair = last.substr(48);

  // A tilted print's scan lines cross each row both ways round, the wrong way on a later line:
  // the rows that join are the ones the checksum takes, not the latest that fit.
  TDataBarExpandedReader reader;
  EXPECT_EQ(read(reader, rows[0], 10, false), std::nullopt);
  EXPECT_EQ(read(reader, rows[1], 20, true), std::nullopt);
  EXPECT_EQ(read(reader, rows[1], 22, false), std::nullopt);
  EXPECT_EQ(read(reader, rows[2], 30, false), std::nullopt);
  EXPECT_EQ(read(reader, rows[2], 32, true), std::nullopt);
  EXPECT_EQ(read(reader, secondPair, 38, false), std::nullopt);
  EXPECT_EQ(read(reader, rows[3], 40, false), std::nullopt);
  EXPECT_EQ(read(reader, rows[3], 40, true), text);
  // A later line that keeps only part of the completing row is a second read of the symbol;
  // the lines of its other rows are not.
  EXPECT_EQ(read(reader, firstPair, 45, false), text);
  EXPECT_EQ(read(reader, rows[0], 12, false), std::nullopt);
}

TEST(DataBarExpandedElementString, GeneralFieldModesAndEnds) {
  // Twelve-bit values of hand-packed bit strings (spaces between fields), padded with zeros (which
  // a numeric field reads as a latch to alphanumeric, and too few bits for more).
  const auto pack = [](std::string bits) {
    std::erase(bits, ' ');
    while (bits.size() % 12 != 0) {
      bits += '0';
    }
    std::vector<int> values;
    for (std::size_t i = 0; i < bits.size(); i += 12) {
      values.push_back(std::stoi(bits.substr(i, 12), nullptr, 2));
    }
    return values;
  };

  struct Case {
    const char* bits;
    std::optional<std::string> text;
  };

  const Case cases[] = {
      // Link flag 0, method 00, length 00; numeric 10 21 (7 bits each: 11d1 + d2 + 8).
      {"0 00 00 0010011 0011111", "1021"},
      // Latch to alphanumeric (0000), "A" (100000), FNC1 (01111) back to numeric, "99".
      {"0 00 00 0010011 0000 100000 01111 1110100",
       "10A\x1d"
       "99"},
      // Alphanumeric then ISO 646 (00100), "a" (1011010), "!" (11101000).
      {"0 00 00 0010011 0000 00100 1011010 11101000", "10a!"},
      // Method 1: the GTIN's first digit in four bits, then 000 012 345 678 in ten bits each;
      // its check digit computed.
      {"0 1 00 0000 0000000000 0000001100 0101011001 1010100110", "0100000123456784"},
      // Ten bits over 999 are no three digits.
      {"0 1 00 0000 1111111111 0000001100 0101011001 1010100110", std::nullopt},
      // No alphanumeric character is 111111.
      {"0 00 00 0000 111111", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandedElementString(pack(c.bits)), c.text) << c.bits;
  }
}

}  // namespace
}  // namespace tavoli::OneD::DataBar
