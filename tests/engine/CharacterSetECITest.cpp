/*
 * Checks the ECI table in both directions, by number and by name, which fail differently: an
 * unassigned number yields null, an unknown name throws std::out_of_range. Several numbers may
 * share an encoding and several names a number, so going from number to name and back need not
 * return the starting number. A last sweep makes sure that the encodings named by the table can be
 * converted.
 */
#include "engine/CharacterSetECI.h"

#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/Platform/CharacterSetConverter.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli {
namespace {

TEST(TCharacterSetECI, LooksUpByValue) {
  struct Case {
    int value;
    std::string_view encodingName;  // empty: no character set
  };

  const Case cases[] = {
      {0, "CP437"},       {3, "ISO-8859-1"}, {12, "ISO-8859-4"}, {16, "ISO-8859-1"},
      {18, "ISO-8859-3"}, {20, "SJIS"},      {25, "UTF-16BE"},   {26, "UTF-8"},
      {29, "GB18030"},    {30, "EUC-KR"},    {170, "US-ASCII"},  {14, ""},
      {19, ""},           {31, ""},          {899, ""},          {900, ""},
      {-1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByValue(c.value);
    if (c.encodingName.empty()) {
      EXPECT_EQ(eci, nullptr);
    } else {
      ASSERT_NE(eci, nullptr);
      // Entries that share an encoding stay separate: 3 and 16 both name ISO-8859-1, yet each
      // reports its own number.
      EXPECT_EQ(eci->value(), c.value);
      EXPECT_EQ(eci->encodingName(), c.encodingName);
    }
  }
}

TEST(TECI, GetECIByValueRejectsValuesOutsideSixDigits) {
  EXPECT_EQ(TECI::getECIByValue(26)->encodingName(), "UTF-8");
  EXPECT_EQ(TECI::getECIByValue(900), nullptr);
  // 999999 is the largest value accepted; being unassigned, it gives null, while 1000000 and -1
  // throw.
  EXPECT_EQ(TECI::getECIByValue(999999), nullptr);
  for (const int value : {1000000, -1}) {
    SCOPED_TRACE(value);
    test::expectThrowWithText<EArgumentException>([&] { (void)TECI::getECIByValue(value); },
                                                  "Bad ECI value: " + std::to_string(value));
  }
}

TEST(TCharacterSetECI, LooksUpByNameIgnoringAsciiCase) {
  struct Case {
    std::string_view name;
    int value;
  };

  // A name in several rows belongs to the last one registered.
  const Case cases[] = {
      {"utf-8", 26},       {"UTF8", 26},       {"ISO-8859-1", 16}, {"ISO8859_1", 3},
      {"CP437", 2},        {"ISO-8859-4", 12}, {"ISO-8859-3", 18}, {"US-ASCII", 170},
      {"iso-8859-10", 12}, {"GBK", 29},        {"EUC_CN", 29},     {"Shift_JIS", 20},
      {"SHIFT_JIS", 20},   {"sjis", 20},       {"unicodebig", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CP437 leads to 2 although value 0 carries that encoding name as well.
    EXPECT_EQ(TCharacterSetECI::getCharacterSetECIByName(c.name).value(), c.value);
  }
  // Only ASCII letters change case: a dotless ı is not an i.
  for (const std::string_view unknown : {"KOI8-R", "", "\xC4\xB1so-8859-1"}) {
    SCOPED_TRACE(unknown);
    EXPECT_THROW((void)TCharacterSetECI::getCharacterSetECIByName(unknown), std::out_of_range);
  }
}

TEST(TCharacterSetECI, EveryEncodingNameCanBeConverted) {
  for (int value = 0; value < 900; ++value) {
    const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByValue(value);
    // Gaps such as 14 come back null and have no encoding to check.
    if (eci != nullptr) {
      SCOPED_TRACE(eci->encodingName());
      EXPECT_TRUE(Platform::TCharacterSetConverter(eci->encodingName()).isSupported());
    }
  }
}

}  // namespace
}  // namespace tavoli
