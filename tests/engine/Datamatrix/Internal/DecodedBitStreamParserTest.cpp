/*
 * Feeds hand-built Data Matrix codewords to TDecodedBitStreamParser::decode and compares the text,
 * raw bytes, GS1 identifier and byte segments that come back. The helpers act as a small encoder:
 * triple packs C40, Text and X12 values, base256 builds a randomised field, and concat joins the
 * pieces into one stream. Base 256 randomising depends on a codeword's place in the whole stream,
 * so a field that does not come first must be told where its latch sits. Malformed input is
 * expected to give a null result, not an exception.
 */
#include "engine/Datamatrix/Internal/DecodedBitStreamParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::Datamatrix::Internal {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ISO/IEC 16022 Annex B.1: the 255-state randomising applied by an encoder to Base 256
// codewords at 1-based symbol position `position`.
std::uint8_t randomize255(int value, int position) {
  // The pseudo-random number lies in 1 to 255, so the sum stays at or below 510 and one
  // subtraction of 256 brings it back into a byte. At position 4 it is 596 % 255 + 1 = 87, so 0xE9
  // (233) gives 320 and is stored as 64.
  const int pseudoRandom = ((149 * position) % 255) + 1;
  const int temp = value + pseudoRandom;
  return static_cast<std::uint8_t>(temp <= 255 ? temp : temp - 256);
}

// Two codewords carrying the C40/Text/X12 values a, b, c (ISO/IEC 16022 §5.2.5.2).
Bytes triple(int a, int b, int c) {
  // The values 14, 15, 16 give 22400 + 600 + 16 + 1 = 23017, stored as 89 and 233. Three values of
  // 39 reach 64000, so triple(40, 0, 0), at 64001, is the first packed number out of range.
  const int value = 1600 * a + 40 * b + c + 1;
  return {static_cast<std::uint8_t>(value / 256), static_cast<std::uint8_t>(value % 256)};
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes result;
  for (const Bytes& part : parts) {
    result.insert(result.end(), part.begin(), part.end());
  }
  return result;
}

// The latch codeword at 1-based symbol position `latchPosition`, then a Base 256 field: the
// length (of `data` unless overridden) and the bytes.
Bytes base256(const Bytes& data, int latchPosition = 1,
              std::optional<int> lengthOverride = std::nullopt) {
  Bytes result{231};
  // Before each append the vector's size is the next codeword's offset from the latch, so adding
  // latchPosition gives its 1-based symbol position. Appending in any other order would randomise
  // with the wrong positions.
  const auto put = [&](int value) {
    result.push_back(randomize255(value, latchPosition + static_cast<int>(result.size())));
  };
  const int length = lengthOverride.value_or(static_cast<int>(data.size()));
  if (length < 250) {
    put(length);
  } else {
    // A length of 300 becomes 250 and 50, which reads back as (250 - 249) * 250 + 50.
    put(length / 250 + 249);
    put(length % 250);
  }
  for (const std::uint8_t byte : data) {
    put(byte);
  }
  return result;
}

TEST(TDecodedBitStreamParser, DecodesEachEncodation) {
  struct Case {
    std::string_view name;
    Bytes codewords;
    std::string_view text;
  };

  // ASCII codewords are the character plus 1, and digit pairs are the number plus 130, so 142 is
  // "12". Upper shift adds 128: 235, 66 is 65 + 128 = 0xC1, or C3 81 in UTF-8. The EDIFACT bytes
  // 06 07 C0 split into the six-bit values 1, 32, 31 and 0: "A", a space, the unlatch and filler.
  // Literals are split after \x1D where a following letter would be taken as another hex digit.
  const Case cases[] = {
      {"ascii stops at pad", {66, 67, 129, 70}, "AB"},
      {"digit pair", {142}, "12"},
      {"digit pair below ten", {131}, "01"},
      {"upper shift", {235, 66}, "\xC3\x81"},
      {"upper shift then digits keeps it for the character", {235, 131, 66}, "01\xC3\x81"},
      {"fnc1 first marks GS1 and is no character", {232, 66}, "A"},
      {"fnc1 later separates fields",
       {232, 66, 232, 67},
       "A\x1D"
       "B"},
      {"fnc1 after data separates",
       {66, 232, 67},
       "A\x1D"
       "B"},
      {"structured append header skipped, reader programming ignored",
       {233, 0x21, 0x05, 0x07, 234, 66},
       "A"},
      {"fnc1 right after a structured append header marks GS1",
       {233, 0x21, 0x05, 0x07, 232, 66},
       "A"},
      {"unlatch as the last codeword ignored", {66, 254}, "A"},
      {"macro 05",
       {236, 66, 129},
       "[)>\x1E"
       "05\x1D"
       "A\x1E\x04"},
      {"macro 06",
       {237, 66},
       "[)>\x1E"
       "06\x1D"
       "A\x1E\x04"},
      {"c40 basic", concat({{230}, triple(14, 15, 16)}), "ABC"},
      {"c40 last single codeword is ascii", concat({{230}, triple(14, 15, 16), {66}}), "ABCA"},
      {"c40 unlatch", concat({{230}, triple(3, 4, 13), {254, 66}}), " 09A"},
      {"c40 shift 1", concat({{230}, triple(0, 9, 3)}), "\t "},
      {"c40 shift 2 and group separator", concat({{230}, triple(1, 0, 1), triple(27, 3, 3)}),
       "!\x1D  "},
      {"c40 shift 3", concat({{230}, triple(2, 1, 3)}), "a "},
      {"c40 upper shift", concat({{230}, triple(1, 30, 14)}), "\xC3\x81"},
      {"c40 upper shift survives a group separator",
       concat({{230}, triple(1, 30, 1), triple(27, 14, 3)}), "\x1D\xC3\x81 "},
      {"c40 upper shift with shift 3", concat({{230}, triple(1, 30, 2), triple(1, 3, 3)}),
       "\xC3\xA1  "},
      {"text basic", concat({{239}, triple(14, 15, 16)}), "abc"},
      {"text shift 3", concat({{239}, triple(2, 1, 3), triple(2, 31, 3)}), "A \x7F "},
      {"text upper shift", concat({{239}, triple(1, 30, 14)}), "\xC3\xA1"},
      {"x12", concat({{238}, triple(14, 4, 0), triple(1, 2, 3)}), "A0\r*> "},
      {"x12 last single codeword is ascii", concat({{238}, triple(39, 13, 3), {66}}), "Z9 A"},
      {"edifact with unlatch", {240, 0x06, 0x07, 0xC0, 66}, "A A"},
      {"edifact at most two codewords left is ascii", {240, 66, 67}, "AB"},
      {"base 256 latin-1", base256({0xE9, 0x41}),
       "\xC3\xA9"
       "A"},
      {"base 256 length 0 takes the rest", base256({0x41, 0x42}, 1, 0), "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = TDecodedBitStreamParser::decode(c.codewords);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), c.text);
    // The raw bytes are the whole input, including codewords after a pad that add no text.
    EXPECT_EQ(result->RawBytes(), c.codewords);
    EXPECT_TRUE(result->ECLevel().empty());
  }
}

TEST(TDecodedBitStreamParser, OnlyAnFnc1FirstMarksGs1) {
  struct Case {
    std::string_view name;
    Bytes codewords;
    std::string identifier;
  };

  // The structured append header takes four codewords, 233 and three more, so an FNC1 in fifth
  // place still counts as first.
  const Case cases[] = {
      {"fnc1 first", {232, 66, 232, 67}, "]d2"},
      {"fnc1 after a structured append header", {233, 0x21, 0x05, 0x07, 232, 66}, "]d2"},
      {"fnc1 after data", {66, 232, 67}, ""},
      {"no fnc1", {66, 67}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = TDecodedBitStreamParser::decode(c.codewords);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->SymbologyIdentifier(), c.identifier);
  }
}

TEST(TDecodedBitStreamParser, MalformedDataDecodesToNothing) {
  struct Case {
    std::string_view name;
    Bytes codewords;
  };

  // Several cases sit just past a valid one: an unlatch may end the data but not precede more of
  // it, and a header needs four codewords, not two. The bytes 255, 255 unpack to 65534, whose
  // first X12 value is 40.
  const Case cases[] = {
      {"codeword 0", {66, 0}},
      {"eci", {241, 4, 66}},
      {"undefined codeword", {255}},
      {"unlatch with data after it", {66, 254, 66}},
      {"c40 value of 40", concat({{230}, triple(40, 0, 0)})},
      {"c40 undefined shift 2 value", concat({{230}, triple(1, 28, 3)})},
      {"text shift 3 value of 32", concat({{239}, triple(2, 32, 3)})},
      {"x12 value of 40", {238, 255, 255}},
      {"base 256 shorter than announced", base256({1, 2, 3}, 1, 5)},
      {"base 256 two-byte length cut off", {231, randomize255(250, 2)}},
      {"structured append header cut off", {233, 0x21}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TDecodedBitStreamParser::decode(c.codewords), nullptr);
  }
}

TEST(TDecodedBitStreamParser, Base256BytesBecomeByteSegments) {
  // Since 7 is odd, the first 256 entries take each byte value once, zero included; 300 bytes also
  // force the two-byte length.
  Bytes longData(300);
  for (std::size_t i = 0; i < longData.size(); ++i) {
    longData[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }
  // The first latch is at position 2, its length at 3 and its data at 4 to 6. Codeword 67 is then
  // at 7 and the second latch at 8; changing an earlier piece means updating these positions.
  const Bytes codewords =
      concat({{66}, base256({0xFF, 0x00, 0x80}, 2), {67}, base256(longData, 8), {68}});
  const auto result = TDecodedBitStreamParser::decode(codewords);
  ASSERT_NE(result, nullptr);
  ASSERT_NE(result->ByteSegments(), nullptr);
  ASSERT_EQ(result->ByteSegments()->Count(), 2);
  EXPECT_EQ((*result->ByteSegments())[0], (Bytes{0xFF, 0x00, 0x80}));
  EXPECT_EQ((*result->ByteSegments())[1], longData);

  std::string expected = "A\xC3\xBF";
  // The zero byte is appended as a character because a string literal would end at it.
  expected += '\0';
  expected +=
      "\xC2\x80"
      "B";
  for (const std::uint8_t byte : longData) {
    if (byte < 0x80) {
      expected += static_cast<char>(byte);
    } else {
      expected += static_cast<char>(0xC0 | (byte >> 6));
      expected += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  expected += "C";
  EXPECT_EQ(result->Text(), expected);

  // Without a Base 256 field the segment list is null, not empty.
  const auto plain = TDecodedBitStreamParser::decode(Bytes{66, 67});
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->ByteSegments(), nullptr);
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
