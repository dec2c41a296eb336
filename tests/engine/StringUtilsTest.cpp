/*
 * Checks how the name of a character set is chosen for raw bytes. Without a usable hint the bytes
 * decide: a table pairs short sequences with the name expected for each, many of them close to the
 * border between two sets. A CHARACTER_SET hint that holds a name wins over the bytes.
 */
#include "engine/StringUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DecodeHints.h"

namespace tavoli {
namespace {

TEST(TStringUtils, GuessesTheCharacterSetOfBytes) {
  struct Case {
    std::string_view name;
    std::vector<std::uint8_t> bytes;
    std::string_view expected;
  };

  // Neighbouring rows differ by as little as possible. The last one shows the fallback: 0x81 alone
  // is a stray continuation byte in UTF-8, a lead byte without its second in Shift JIS and a
  // control code in Latin-1, and the answer is still ISO-8859-1.
  const Case cases[] = {
      {"ASCII", {'h', 'e', 'l', 'l', 'o'}, "ISO-8859-1"},
      {"UTF-8 é", {0xC3, 0xA9}, "UTF-8"},
      {"UTF-8 four-byte emoji", {0xF0, 0x9F, 0x98, 0x80}, "UTF-8"},
      {"UTF-8 byte order mark", {0xEF, 0xBB, 0xBF, 'A'}, "UTF-8"},
      {"UTF-8 cut short", {'a', 0xC3}, "ISO-8859-1"},
      {"Latin-1 café", {'c', 'a', 'f', 0xE9}, "ISO-8859-1"},
      {"one Shift JIS character", {0x82, 0xA0}, "SJIS"},
      {"Shift JIS 日本語", {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA}, "SJIS"},
      {"three half-width katakana", {0xB1, 0xB2, 0xB3}, "SJIS"},
      // Exactly two half-width katakana side by side, and no other, make a short Japanese word.
      {"two adjacent half-width katakana", {0xD1, 0xD2, 0xE0, 'a'}, "SJIS"},
      {"two half-width katakana apart", {0xD1, 0xE0, 'a', 0xD2}, "ISO-8859-1"},
      // One rare Latin-1 symbol (©) in ten bytes tips the balance to Shift JIS, in eleven not.
      {"rare symbols, 1 in 10", {0xA9, 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'}, "SJIS"},
      {"rare symbols, 1 in 11",
       {0xA9, 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'},
       "ISO-8859-1"},
      {"C1 control and bad Shift JIS", {0x80, 0x80}, "ISO-8859-1"},
      {"nothing fits", {0x81}, "ISO-8859-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TStringUtils::guessEncoding(c.bytes, nullptr), c.expected);
  }
}

// The bytes are valid UTF-8, so the answer Shift_JIS can only come from the hint.
TEST(TStringUtils, CharacterSetHintOverridesTheGuess) {
  const std::vector<std::uint8_t> utf8{0xC3, 0xA9};
  TDecodeHints hints;
  hints.put(TDecodeHintType::CHARACTER_SET, std::string("Shift_JIS"));
  EXPECT_EQ(TStringUtils::guessEncoding(utf8, &hints), "Shift_JIS");

  hints.put(TDecodeHintType::CHARACTER_SET, std::string());
  EXPECT_EQ(TStringUtils::guessEncoding(utf8, &hints), "UTF-8");
  // A value of another type under the same key is passed over without an error, and the guess from
  // the bytes applies again.
  hints.put(TDecodeHintType::CHARACTER_SET, std::vector<int>{1});
  EXPECT_EQ(TStringUtils::guessEncoding(utf8, &hints), "UTF-8");
  const TDecodeHints noHints;
  EXPECT_EQ(TStringUtils::guessEncoding(utf8, &noHints), "UTF-8");
}

}  // namespace
}  // namespace tavoli
