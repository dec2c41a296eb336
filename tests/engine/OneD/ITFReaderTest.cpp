/*
 * Checks the decoding of ITF symbols on single rows built from module strings, with no picture
 * involved. Each test goes through readItf, which draws the row, decodes it with a fresh reader
 * and returns the text or nothing, so that a refusal can be compared just like a text. The cases
 * cover which digit counts pass, guards with no digits between them, and the white needed before
 * the start guard.
 */
#include "engine/OneD/ITFReader.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

std::optional<std::string> readItf(std::string_view modules, const TDecodeHints* hints,
                                   int quietModules = 10) {
  Common::TBitArray row = test::rowFromModules(modules, 2, quietModules);
  // decodeRow takes the row by non-const reference, so two probes against this copy check that it
  // comes back unchanged: whether it is all white, and where its first black pixel lies.
  const Common::TBitArray before = row;
  TITFReader reader;
  const auto result = reader.decodeRow(3, row, hints);
  EXPECT_EQ(row.isRange(0, row.Size(), false), before.isRange(0, before.Size(), false));
  EXPECT_EQ(row.getNextSet(0), before.getNextSet(0));
  if (!result) {
    return std::nullopt;
  }
  EXPECT_EQ(result->format(), TBarcodeFormat::ITF);
  return result->text();
}

TEST(TITFReader, AcceptsDefaultOrHintedLengthsAndEverythingAbove14) {
  // zint --dump of ITF symbols with 2, 4, 6, 14 and 16 digits.
  const std::vector<std::pair<std::string, std::string>> symbols{
      {"12", "AE 8A E3 A"},
      {"1234", "AE 8A E3 BA 28 E8"},
      {"123456", "AE 8A E3 BA 28 E8 E2 BA"},
      {"12345678901234", "AE 8A E3 BA 28 E8 E2 A2 B8 EB A3 8B A2 B8 EE 8A 3A"},
      {"1234567890123456", "AE 8A E3 BA 28 E8 E2 A2 B8 EB A3 8B A2 B8 EE 8A 3A 38 AE 8"},
  };

  struct Case {
    const char* name;
    std::optional<std::vector<int>> allowed;
    std::vector<bool> accepted;  // per symbol above
  };

  // A hint replaces the default lengths: under 20, both 6 and 14 digits are refused. Lengths above
  // 14 pass all the same (16 under 20), and hint 4 also admits the longer 6.
  const Case cases[] = {
      {"default lengths", std::nullopt, {false, false, true, true, true}},
      {"empty hint means the defaults", std::vector<int>{}, {false, false, true, true, true}},
      {"hint 4: 4 and above", std::vector<int>{4}, {false, true, true, true, true}},
      {"hint 20: only above 14", std::vector<int>{20}, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDecodeHints hints;
    // Leaving the hint out is a different input from putting an empty list, though both must give
    // the default lengths.
    if (c.allowed) {
      hints.put(TDecodeHintType::ALLOWED_LENGTHS, *c.allowed);
    }
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      SCOPED_TRACE(symbols[i].first);
      const auto text = readItf(test::modulesFromHex(symbols[i].second), &hints);
      EXPECT_EQ(text.has_value(), c.accepted[i]);
      if (text) {
        EXPECT_EQ(*text, symbols[i].first);
      }
    }
  }
}

TEST(TITFReader, GuardsWithoutDigitsAreNothingEvenWhenLengthZeroIsAllowed) {
  TDecodeHints hints;
  hints.put(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int>{0});
  // Start guard, then directly the stop guard (wide bar, narrow space, narrow bar).
  EXPECT_EQ(readItf("1010"
                    "11101",
                    &hints),
            std::nullopt);
}

TEST(TITFReader, NeedsTenNarrowWidthsOfWhiteOrTheRowEdgeBeforeTheStart) {
  const std::string symbol = test::modulesFromHex("AE 8A E3 BA 28 E8 E2 BA");
  // Five white modules are enough at the row's edge. After a black module, nine of them are 18
  // pixels, short of ten narrow bars of 2 pixels each.
  EXPECT_EQ(readItf(symbol, nullptr, 5), "123456");
  EXPECT_EQ(readItf("1" + std::string(9, '0') + symbol, nullptr), std::nullopt);
  EXPECT_EQ(readItf("1" + std::string(10, '0') + symbol, nullptr), "123456");
}

}  // namespace
}  // namespace tavoli::OneD
