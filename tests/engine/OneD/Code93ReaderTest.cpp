#include "engine/OneD/Code93Reader.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/OneD/Code39Reader.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

std::optional<std::string> read93(std::string_view modules, int quietModules = 10) {
  Common::TBitArray row = test::rowFromModules(modules, 2, quietModules);
  TCode93Reader reader;
  const auto result = reader.decodeRow(3, row, nullptr);
  if (!result) {
    return std::nullopt;
  }
  EXPECT_EQ(result->format(), TBarcodeFormat::CODE_93);
  return result->text();
}

// zint's modules without the padding of its last hex digit.
std::string trimmed(std::string modules) {
  modules.erase(modules.find_last_of('1') + 1);
  return modules;
}

TEST(TCode93Reader, ReadsAnIndependentEncodersSymbols) {
  EXPECT_EQ(read93(test::modulesFromHex("AF 69 B2 5A CD 34 2A 85 76 91 57 A")), "TEST93");
  EXPECT_EQ(read93(test::modulesFromHex("AF 4C B5 1D AC 54 CB 49 CA C5 57 A")), "a;b");
}

TEST(TCode93Reader, NeedsTheTerminationBarAfterTheStop) {
  const std::string modules = trimmed(test::modulesFromHex("AF 69 B2 5A CD 34 2A 85 76 91 57 A"));
  EXPECT_EQ(read93(modules, 0), "TEST93");
  const std::string withoutBar = modules.substr(0, modules.size() - 1);
  EXPECT_EQ(read93(withoutBar, 0), std::nullopt);
}

TEST(TCode93Reader, ChecksBothCheckCharacters) {
  // "TEST93" with its check characters as read from zint's symbol.
  TCode93Reader reader;
  const std::string modules = test::modulesFromHex("AF 69 B2 5A CD 34 2A 85 76 91 57 A");
  Common::TBitArray row = test::rowFromModules(modules);
  ASSERT_NE(reader.decodeRow(0, row, nullptr), nullptr);
  // Weighted sums by hand for "AB": C = (2*10 + 1*11) mod 47 = 31 ("V"); K over "ABV" =
  // (3*10 + 2*11 + 1*31) mod 47 = 36 ("-").
  EXPECT_TRUE(TCode93Reader::verifyCheckCharacter("ABV", 2, 20));
  EXPECT_TRUE(TCode93Reader::verifyCheckCharacter("ABV-", 3, 15));
  EXPECT_FALSE(TCode93Reader::verifyCheckCharacter("ABW", 2, 20));
  // Weights restart after the limit: 21 zeros then "1" under limit 20 weighs the 1 by 1.
  EXPECT_TRUE(TCode93Reader::verifyCheckCharacter("1" + std::string(20, '0') + "1", 21, 20));
}

TEST(TCode93Reader, ExpandsShiftPairs) {
  struct Case {
    const char* encoded;
    std::string expanded;
  };

  const Case cases[] = {
      {"bA", "\x1B"}, {"dA", "a"},    {"aM", "\r"}, {"cZ", ":"},
      {"bK", "["},    {"AB$", "AB$"}, {"ABc", ""},  {"bX", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(expandFullAsciiPairs(c.encoded, "abcd"), c.expanded);
  }
}

}  // namespace
}  // namespace tavoli::OneD
