/*
 * Builds barcode rows from module strings, runs them through the readers and checks what comes
 * back. Hex dumps or run widths become a string of 1s and 0s, test::rowFromModules turns that into
 * a bit row, and decodeRow returns either a result or null. Tests that use readWith get the same
 * scale and margin; tests about white space build their rows directly so that the white on each
 * side is exact. The last three tests skip rows and call the UPC-E expansion, the price and check
 * digit helpers and the country lookup on plain digit strings.
 */
#include "engine/OneD/UPCEANReader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/OneD/EAN13Reader.h"
#include "engine/OneD/EAN8Reader.h"
#include "engine/OneD/EANManufacturerOrgSupport.h"
#include "engine/OneD/UPCAReader.h"
#include "engine/OneD/UPCEANExtension5Support.h"
#include "engine/OneD/UPCEReader.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

// zint --dump rows.
constexpr const char* kEan13 = "A3 59 9B 7A 8D CA A8 44 91 D3 97 2A";      // 5012345678900
constexpr const char* kEan13Zero = "A3 4C 93 7A 8D 8A A8 44 91 D3 94 EA";  // 0012345678905
// The first twelve bytes repeat kEan13, so the main text stays 5012345678900 and only the add-on
// differs between the cases.
constexpr const char* kEan13Add2 = "A3 59 9B 7A 8D CA A8 44 91 D3 97 2A 02 CC A4 C";  // +12
constexpr const char* kEan13Add5 =
    "A3 59 9B 7A 8D CA A8 44 91 D3 97 2A 02 D8 A6 53 6B D4 E8";  // +51234
constexpr const char* kEan8 = "A2 D7 BD 6E A9 DC A2 5C A";       // 96385074
constexpr const char* kUpcE = "AC C9 BD 3A E5 7A A";             // 01234565

std::string stringMeta(const TReadResult& result, TResultMetadataType type) {
  const TResultMetaData* meta = result.ResultMetaData();
  if (meta == nullptr || !meta->contains(type)) {
    return "<none>";
  }
  return dynamic_cast<const TStringMetadata&>(*meta->at(type)).Value();
}

// Returns null when the reader refuses the row, so callers must check the pointer before using it.
std::unique_ptr<TReadResult> readWith(TUPCEANReader& reader, std::string_view modules,
                                      const TDecodeHints* hints = nullptr) {
  Common::TBitArray row = test::rowFromModules(modules, 2, 10);
  return reader.decodeRow(4, row, hints);
}

TEST(TUPCEANReader, ReadsEachKindWithFormatAndCountry) {
  // The cases below hold references to these readers, so the readers must be declared first and
  // outlive the table.
  TEAN13Reader ean13;
  TEAN8Reader ean8;
  TUPCEReader upce;
  TUPCAReader upca;

  struct Case {
    const char* name;
    TUPCEANReader& reader;
    const char* hex;
    const char* text;
    TBarcodeFormat format;
    const char* country;
  };

  // The same kEan13Zero row gives 13 digits from the EAN-13 reader and 12 from the UPC-A reader,
  // which drops the leading 0. When the first digit is not 0, as in 5012345678900, the UPC-A
  // reader still returns the symbol, but as EAN-13 with all its digits.
  const Case cases[] = {
      {"EAN-13", ean13, kEan13, "5012345678900", TBarcodeFormat::EAN_13, "GB"},
      {"EAN-13 with leading 0", ean13, kEan13Zero, "0012345678905", TBarcodeFormat::EAN_13,
       "US/CA"},
      {"UPC-A", upca, kEan13Zero, "012345678905", TBarcodeFormat::UPC_A, "US/CA"},
      {"UPC-A reader on other EAN-13", upca, kEan13, "5012345678900", TBarcodeFormat::EAN_13, "GB"},
      {"EAN-8", ean8, kEan8, "96385074", TBarcodeFormat::EAN_8, "<none>"},
      {"UPC-E", upce, kUpcE, "01234565", TBarcodeFormat::UPC_E, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = readWith(c.reader, test::modulesFromHex(c.hex));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), c.text);
    EXPECT_EQ(result->format(), c.format);
    EXPECT_EQ(stringMeta(*result, TResultMetadataType::POSSIBLE_COUNTRY), c.country);
    EXPECT_EQ(result->resultPoints().size(), 2u);
  }
}

TEST(TUPCEANReader, AttachesAddOnsAndHonoursAllowedLengths) {
  struct Case {
    const char* name;
    const char* hex;
    std::optional<std::vector<int>> allowed;
    bool found;
    const char* extension;
    const char* issue;
    const char* price;
  };

  // An allowed list restricts add-ons that are present but does not demand one: {5} refuses the
  // whole symbol when its add-on has two digits, yet accepts a symbol with none. A two-digit
  // add-on is reported as an issue number, a five-digit one as a price.
  const Case cases[] = {
      {"two digits", kEan13Add2, std::nullopt, true, "12", "12", "<none>"},
      {"five digits", kEan13Add5, std::nullopt, true, "51234", "<none>", "$12.34"},
      {"two digits where only five are allowed", kEan13Add2, std::vector<int>{5}, false, "", "",
       ""},
      {"five digits allowed", kEan13Add5, std::vector<int>{2, 5}, true, "51234", "<none>",
       "$12.34"},
      {"no add-on is not checked", kEan13, std::vector<int>{5}, true, "<none>", "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDecodeHints hints;
    // Without a list the hint is left out altogether, which is different from passing an empty
    // list.
    if (c.allowed) {
      hints.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, *c.allowed);
    }
    TEAN13Reader reader;
    const auto result = readWith(reader, test::modulesFromHex(c.hex), &hints);
    ASSERT_EQ(result != nullptr, c.found);
    // Refused cases end here, so the empty strings in their table row are never compared.
    if (!result) {
      continue;
    }
    EXPECT_EQ(result->text(), "5012345678900");
    EXPECT_EQ(stringMeta(*result, TResultMetadataType::UPC_EAN_EXTENSION), c.extension);
    EXPECT_EQ(stringMeta(*result, TResultMetadataType::ISSUE_NUMBER), c.issue);
    EXPECT_EQ(stringMeta(*result, TResultMetadataType::SUGGESTED_PRICE), c.price);
    const bool hasAddOn = std::string_view(c.extension) != "<none>";
    // The main symbol gives two points and an add-on gives two more.
    EXPECT_EQ(result->resultPoints().size(), hasAddOn ? 4u : 2u);
  }
}

// Modules of runs that start with a space.
std::string spaceFirst(const TDigitPattern& runs) {
  // The run list begins with a bar, so a bar of length zero makes the first visible run a space.
  return test::modulesFromRuns(std::vector<int>{0, runs[0], runs[1], runs[2], runs[3]});
}

TEST(TUPCEANReader, TwoDigitAddOnParityMustMatchItsValue) {
  // L patterns of the standard (number set A); number set B is each read backwards.
  const TDigitPattern one{2, 2, 2, 1};
  const TDigitPattern two{2, 1, 2, 2};
  // The widths of two in reverse order, which is the same digit in number set B.
  const TDigitPattern twoG{2, 2, 1, 2};
  const std::string main = test::modulesFromHex(kEan13);
  const std::string gap(9, '0');
  // 12 mod 4 = 0: both digits in number set A.
  const std::string good = main + gap + "1011" + spaceFirst(one) + "01" + spaceFirst(two);
  // Only the second digit changes set. The digits still read 1 and 2, but a set A digit followed
  // by a set B digit stands for remainder 1, while 12 mod 4 is 0.
  const std::string bad = main + gap + "1011" + spaceFirst(one) + "01" + spaceFirst(twoG);
  TEAN13Reader reader;
  const auto withGood = readWith(reader, good);
  ASSERT_NE(withGood, nullptr);
  EXPECT_EQ(stringMeta(*withGood, TResultMetadataType::ISSUE_NUMBER), "12");
  // A bad add-on costs only the add-on: the main symbol is still returned.
  const auto withBad = readWith(reader, bad);
  ASSERT_NE(withBad, nullptr);
  EXPECT_EQ(stringMeta(*withBad, TResultMetadataType::UPC_EAN_EXTENSION), "<none>");
}

TEST(TUPCEANReader, GuardsNeedTheirOwnWidthOfWhiteInsideTheRow) {
  // A guard at pixel 2 (3 pixels wide) has no room for its quiet zone; the next one does.
  const Common::TBitArray row = test::rowFromModules(
      "00101"
      "000000"
      "10101",
      1, 0);
  const auto start = TUPCEANReader::findStartGuardPattern(row);
  ASSERT_TRUE(start.has_value());
  // The first guard would need white from pixel -1. The second starts at 11 and needs pixels 8 to
  // 10, which are white. The end of the range is exclusive.
  EXPECT_EQ(*start, (TGuardRange{11, 14}));

  // End guard followed by exactly its own width of white up to the row's end: refused.
  const std::string main = std::string(20, '0') + test::modulesFromHex(kEan13).substr(0, 95);
  TEAN13Reader reader;
  Common::TBitArray tight = test::rowFromModules(main + "000", 2, 0);
  EXPECT_EQ(reader.decodeRow(0, tight, nullptr), nullptr);
  // At two pixels a module the end guard is 6 pixels wide. Three white modules are also 6 and
  // reach the row's end exactly; the fourth leaves 2 pixels beyond them.
  Common::TBitArray roomy = test::rowFromModules(main + "0000", 2, 0);
  EXPECT_NE(reader.decodeRow(0, roomy, nullptr), nullptr);
}

TEST(TUPCEANReader, ShortSymbologiesWantFiveModulesOfWhiteBeforeTheStart) {
  // A row of bars ending in a four-module space, then the symbol: EAN-8 and UPC-E refuse it
  // (a stretch of some longer symbol reads like that); EAN-13 keeps the guard's own three.
  TEAN8Reader ean8;
  TUPCEReader upce;
  TEAN13Reader ean13;

  struct Case {
    const char* name;
    TUPCEANReader& reader;
    const char* hex;
  };

  for (const Case& c :
       {Case{"EAN-8", ean8, kEan8}, Case{"UPC-E", upce, kUpcE}, Case{"EAN-13", ean13, kEan13}}) {
    SCOPED_TRACE(c.name);
    const std::string symbol = test::modulesFromHex(c.hex);
    // Compares addresses, since each case refers to one of the local readers above.
    const bool shortSymbology = &c.reader != &ean13;
    for (const int white : {4, 5}) {
      // The leading bars end in a 1, so the white before the symbol is exactly `white` modules.
      // The ten zeros behind it keep the end guard's quiet zone from deciding the outcome.
      Common::TBitArray row = test::rowFromModules(
          "1101011" + std::string(static_cast<std::size_t>(white), '0') + symbol + "0000000000", 2,
          0);
      const auto result = c.reader.decodeRow(0, row, nullptr);
      EXPECT_EQ(result != nullptr, !shortSymbology || white >= 5) << white;
    }
  }
}

TEST(TUPCEReader, ExpandsToUpcA) {
  struct Case {
    const char* upce;
    const char* upca;
  };

  // The seventh digit decides where the zeros go, and the last digit is carried over. In 01234565
  // the 6 keeps 12345 together and follows four zeros, giving 0 12345 0000 6 5; in 01234515 the 1
  // moves behind 12, giving 0 12 1 0000 345 5.
  const Case cases[] = {
      {"01234505", "012000003455"}, {"01234515", "012100003455"}, {"01234535", "012300000455"},
      {"01234545", "012340000055"}, {"01234565", "012345000065"}, {"11234599", "112345000099"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upce);
    EXPECT_EQ(TUPCEReader::convertUPCEtoUPCA(c.upce), c.upca);
  }
}

TEST(TUPCEANExtension5Support, FormatsSuggestedPrices) {
  struct Case {
    const char* raw;
    const char* price;
  };

  // The first digit selects the prefix and the other four are the amount in hundredths without
  // leading zeros, so 90105 gives 1.05. The codes 90000, 99991 and 99990 are matched whole, before
  // that rule applies.
  const Case cases[] = {
      {"51234", "$12.34"}, {"00995", "?9.95"}, {"15000", "50.00"}, {"90000", ""},
      {"99991", "0.00"},   {"99990", "Used"},  {"90105", "1.05"},  {"59999", "$99.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(TUPCEANExtension5Support::formatSuggestedPrice(c.raw), c.price);
  }
  // (3 * (5 + 2 + 4) + 9 * (1 + 3)) mod 10 = 9.
  EXPECT_EQ(TUPCEANExtension5Support::addOnCheckDigit("51234"), 9);
}

TEST(TEANManufacturerOrgSupport, FindsPrefixesAtTheirRangeBoundaries) {
  struct Case {
    const char* code;
    const char* country;
  };

  // Both ends of a range belong to it: 019 and 139 are found, while their neighbours 020 and 140
  // give an empty string. So does a code too short to hold a three-digit prefix, such as 12.
  const Case cases[] = {
      {"0010000000000", "US/CA"}, {"0190000000000", "US/CA"},
      {"0200000000000", ""},      {"1390000000000", "US/CA"},
      {"1400000000000", ""},      {"3800000000000", "BG"},
      {"3810000000000", ""},      {"4750000000000", "LV"},
      {"9400000000000", "AZ"},    {"9490000000000", "AZ"},
      {"9580000000000", "MO"},    {"9590000000000", ""},
      {"9770000000000", ""},      {"12", ""},
  };
  const TEANManufacturerOrgSupport support;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(support.lookupCountryIdentifier(c.code), c.country);
  }
}

}  // namespace
}  // namespace tavoli::OneD
