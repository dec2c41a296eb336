/*
 * Checks how the data bits of a QR symbol become text and metadata. Each test writes segments bit
 * by bit, as a mode of 4 bits, a count whose width depends on mode and version, and then the
 * payload, and hands the packed bytes to the decoder. State set by one segment, such as FNC1 or an
 * ECI, must act on those after it, so the order of the appends matters. Malformed input is
 * expected to yield a null result for the whole symbol, not partial text.
 */
#include "engine/QrCode/Internal/DecodedBitStreamParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/QrCode/Internal/Version.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode::Internal {
namespace {

using test::TQrBitStream;

// Without hints the decoder has only the stream itself to choose a character set from. The default
// version matters: it fixes the count widths that the streams below are written with.
std::unique_ptr<TDecoderResult> parse(const TQrBitStream& stream, int version = 1) {
  return TDecodedBitStreamParser::decode(stream.toBytes(), TVersion::getVersionForNumber(version),
                                         &TErrorCorrectionLevel::M(), nullptr);
}

// Packs alphanumeric characters by their table index, two per 11 bits.
TQrBitStream& appendAlphanumeric(TQrBitStream& stream, std::string_view text) {
  constexpr std::string_view kTable = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  // The 9-bit count holds for versions 1 to 9 only, so streams built here must be parsed with such
  // a version.
  stream.append(0x2, 4).append(static_cast<std::uint32_t>(text.size()), 9);
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    // "AC" is 10 · 45 + 12 = 462. Characters must come from the table: find returns npos for
    // others, and the packed value would be meaningless.
    stream.append(static_cast<std::uint32_t>(kTable.find(text[i]) * 45 + kTable.find(text[i + 1])),
                  11);
  }
  // An odd last character is stored alone in 6 bits, as the "2" in "AC-42" is.
  if (i < text.size()) {
    stream.append(static_cast<std::uint32_t>(kTable.find(text[i])), 6);
  }
  return stream;
}

TEST(TDecodedBitStreamParser, DecodesEachModeExactly) {
  struct Case {
    std::string_view name;
    TQrBitStream stream;
    std::string text;
  };

  std::vector<Case> cases;
  // ISO/IEC 18004 §7.4.3 example: "01234567" in numeric mode.
  cases.push_back(
      {"numeric",
       TQrBitStream().append(0x1, 4).append(8, 10).append(12, 10).append(345, 10).append(67, 7),
       "01234567"});
  // Three digits take 10 bits and a remaining pair 7. The first group holds the number 12, which
  // must be padded back to "012" before "99" follows.
  cases.push_back({"numeric count 5 with leading zero",
                   TQrBitStream().append(0x1, 4).append(5, 10).append(12, 10).append(99, 7),
                   "01299"});
  cases.push_back(
      {"numeric single digit", TQrBitStream().append(0x1, 4).append(1, 10).append(7, 4), "7"});
  {
    TQrBitStream s;
    appendAlphanumeric(s, "AC-42");
    cases.push_back({"alphanumeric", s, "AC-42"});
  }
  {
    // FNC1 in first position: "%" is the group separator, "%%" a percent sign.
    TQrBitStream s;
    s.append(0x5, 4);
    // The pairs are "A%", "%B" and "%C", so the doubled percent sign straddles two pairs. It can
    // only be recognised once the characters of the segment are put together, not pair by pair.
    appendAlphanumeric(s, "A%%B%C");
    // The expected literal is split because C is a hex digit and would otherwise be read as part
    // of the \x1D escape.
    cases.push_back({"alphanumeric under FNC1", s,
                     "A%B\x1D"
                     "C"});
  }
  {
    // The application indicator "37" opens the text.
    TQrBitStream s;
    s.append(0x9, 4).append(37, 8);
    appendAlphanumeric(s, "1%");
    // Each "%" stands in a segment of its own, so each becomes a separator. Joining the segments
    // before translating would see "%%" and give a single percent sign instead.
    appendAlphanumeric(s, "%");
    cases.push_back({"FNC1 second position applies to later segments", s, "371\x1D\x1D"});
  }
  // ISO/IEC 18004 §7.4.6 example: 点 (0x935F) and 茗 (0xE4AA) are 0xD9F and 0x1AAA.
  cases.push_back({"kanji",
                   TQrBitStream().append(0x8, 4).append(2, 8).append(0xD9F, 13).append(0x1AAA, 13),
                   "\xE7\x82\xB9\xE8\x8C\x97"});
  // 啊 is GB 2312 0xB0A1: 0xB0A1 − 0xA6A1 = 0x0A00 → 0x0A · 0x60 + 0x00 = 0x3C0.
  cases.push_back({"hanzi GB 2312",
                   TQrBitStream().append(0xD, 4).append(1, 4).append(1, 8).append(0x3C0, 13),
                   "\xE5\x95\x8A"});
  // No 13-bit character follows the count of 1: the numeric segment starts right behind it. The
  // decoder must therefore read the count for subset 2 and consume nothing more, or the "5" would
  // be lost.
  cases.push_back(
      {"hanzi of another subset is skipped past its count",
       TQrBitStream().append(0xD, 4).append(2, 4).append(1, 8).append(0x1, 4).append(1, 10).append(
           5, 4),
       "5"});
  {
    TQrBitStream s;
    // The first segment spells out "#13#10" as six ordinary characters, the next holds the real
    // bytes 13 and 10. Neither form may be turned into the other.
    s.append(0x4, 4).append(6, 8).appendBytes(
        std::vector<std::uint8_t>{'#', '1', '3', '#', '1', '0'});
    s.append(0x4, 4).append(2, 8).append('\r', 8).append('\n', 8);
    cases.push_back({"line breaks and #13#10 come out as encoded", s, "#13#10\r\n"});
  }
  // ECI 000026 (UTF-8) in its three-byte form, then "é" as UTF-8 bytes.
  cases.push_back({"eci utf-8, three-byte designator",
                   TQrBitStream()
                       .append(0x7, 4)
                       .append(0xC0001A, 24)
                       .append(0x4, 4)
                       .append(2, 8)
                       .append(0xC3A9, 16),
                   "\xC3\xA9"});
  // ECI 3 (ISO-8859-1): the byte 0xE9 is "é".
  cases.push_back(
      {"eci latin-1, one-byte designator",
       TQrBitStream().append(0x7, 4).append(3, 8).append(0x4, 4).append(1, 8).append(0xE9, 8),
       "\xC3\xA9"});
  // ECI 20 (Shift JIS) in the two-byte form 0x80 0x14.
  cases.push_back({"eci shift-jis, two-byte designator",
                   TQrBitStream()
                       .append(0x7, 4)
                       .append(0x8014, 16)
                       .append(0x4, 4)
                       .append(2, 8)
                       .append(0x935F, 16),
                   "\xE7\x82\xB9"});
  // Neither an ECI nor a hint names the set. In UTF-8, 0xE9 would need continuation bytes, and
  // 0x21 is none, so the guess has to settle on Latin-1.
  cases.push_back(
      {"guessed latin-1",
       TQrBitStream().append(0x4, 4).append(3, 8).append(0x63, 8).append(0xE9, 8).append(0x21, 8),
       "c\xC3\xA9!"});
  // 4 + 10 + 7 + 3 bits fill exactly three bytes, so three set-aside bits really are all that
  // remains, too few for another mode.
  cases.push_back({"fewer than four bits left ends like a terminator",
                   TQrBitStream().append(0x1, 4).append(2, 10).append(42, 7).append(0x5, 3), "42"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = parse(c.stream);
    // Stops here on a null result, since the next line dereferences it.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), c.text);
  }
}

TEST(TDecodedBitStreamParser, Fnc1ModesAndEciSetTheSymbologyIdentifier) {
  struct Case {
    std::string_view name;
    TQrBitStream stream;
    std::string text;        // the numeric segment "12" after the header
    std::string identifier;  // empty for the plain ]Q1
  };

  // The header is taken by value and the deduced return type is a value too, so every case gets
  // its own stream. The digits prove that parsing goes on properly after the header.
  const auto withDigits = [](TQrBitStream header) {
    return header.append(0x1, 4).append(2, 10).append(12, 7);
  };
  // An ECI and FNC1 each change the identifier, and together they give a third value, ]Q4 rather
  // than ]Q2 or ]Q3. Indicators below 100 appear as two digits, so 7 becomes "07"; a letter is
  // stored as its code plus 100, so 197 is 97, "a".
  const Case cases[] = {
      {"plain", withDigits(TQrBitStream()), "12", ""},
      {"FNC1 first: GS1", withDigits(TQrBitStream().append(0x5, 4)), "12", "]Q3"},
      {"ECI then FNC1 first",
       withDigits(TQrBitStream().append(0x7, 4).append(26, 8).append(0x5, 4)), "12", "]Q4"},
      {"ECI alone", withDigits(TQrBitStream().append(0x7, 4).append(26, 8)), "12", "]Q2"},
      {"FNC1 second, two-digit indicator", withDigits(TQrBitStream().append(0x9, 4).append(7, 8)),
       "0712", "]Q5"},
      {"FNC1 second, letter indicator 'a' + 100",
       withDigits(TQrBitStream().append(0x9, 4).append(197, 8)), "a12", "]Q5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = parse(c.stream);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), c.text);
    EXPECT_EQ(result->SymbologyIdentifier(), c.identifier);
  }
  // 150 − 100 is no letter: the indicator is malformed, not skipped.
  EXPECT_FALSE(parse(withDigits(TQrBitStream().append(0x9, 4).append(150, 8))));
}

TEST(TDecodedBitStreamParser, BytesThatDoNotFitTheNamedSetAreReadInTheGuessedOne) {
  struct Case {
    std::string_view name;
    std::string charset;
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::string fallback;  // empty when the named set fitted
  };

  // In the first case 0xE9 followed by "!" is not valid UTF-8. In the second every byte is above
  // 0x7F, so none is ASCII, yet together they are well-formed UTF-8. The third shows that a set
  // that fits is not reported as a fallback.
  const Case cases[] = {
      {"latin-1 bytes named UTF-8",
       "UTF-8",
       {'c', 'a', 'f', 0xE9, '!'},
       "caf\xC3\xA9!",
       "ISO-8859-1"},
      {"UTF-8 bytes named US-ASCII",
       "US-ASCII",
       {0xC3, 0xA9, 0xE2, 0x82, 0xAC},
       "\xC3\xA9\xE2\x82\xAC",
       "UTF-8"},
      {"bytes that fit the named set", "ISO-8859-1", {'c', 'a', 'f', 0xE9}, "caf\xC3\xA9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQrBitStream stream;
    stream.append(0x4, 4)
        .append(static_cast<std::uint32_t>(c.bytes.size()), 8)
        .appendBytes(c.bytes);
    TDecodeHints hints;
    // Only a set named by a hint is given up for a guess. When an ECI in the symbol names it,
    // bytes that do not fit fail the decoding, as the malformed cases below show.
    hints.put(TDecodeHintType::CHARACTER_SET, c.charset);
    const auto result = TDecodedBitStreamParser::decode(
        stream.toBytes(), TVersion::getVersionForNumber(1), &TErrorCorrectionLevel::M(), &hints);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), c.text);
    EXPECT_EQ(result->CharacterSetFallback(), c.fallback);
  }
}

TEST(TDecodedBitStreamParser, CountWidthGrowsWithTheVersion) {
  struct Case {
    int version;
    int countBits;
  };

  // The versions sit on both sides of each change of width: 9 and 10, 26 and 27. Writing 3 in 12
  // bits and reading only 10 would give a count of 0, so a width chosen one version too late loses
  // the digits.
  constexpr Case kCases[] = {{9, 10}, {10, 12}, {26, 12}, {27, 14}, {40, 14}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.version);
    TQrBitStream stream;
    stream.append(0x1, 4).append(3, c.countBits).append(987, 10);
    const auto result = parse(stream, c.version);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), "987");
  }
}

TEST(TDecodedBitStreamParser, MalformedSegmentsDecodeToNothing) {
  struct Case {
    std::string_view name;
    TQrBitStream stream;
  };

  // Several cases rest on fields that can hold more than their meaning allows: 10 bits reach 1023
  // but three digits end at 999, 7 bits reach 127 but a pair ends at 99, and 6 bits reach 63 but
  // the table ends at 44. The cut-short cases announce more than they carry, such as a count of 6
  // digits with only one group of three.
  const Case cases[] = {
      {"undefined mode 6", TQrBitStream().append(0x6, 4).append(0, 12)},
      {"numeric group of 1000", TQrBitStream().append(0x1, 4).append(3, 10).append(1000, 10)},
      {"numeric pair of 100", TQrBitStream().append(0x1, 4).append(2, 10).append(100, 7)},
      {"numeric digit of 10", TQrBitStream().append(0x1, 4).append(1, 10).append(10, 4)},
      {"numeric cut short", TQrBitStream().append(0x1, 4).append(6, 10).append(123, 10)},
      // 2025 = 45 · 45: the first index of the pair is 45, beyond the table.
      {"alphanumeric pair index 45", TQrBitStream().append(0x2, 4).append(2, 9).append(2025, 11)},
      {"alphanumeric single index 45", TQrBitStream().append(0x2, 4).append(1, 9).append(45, 6)},
      {"byte run cut short", TQrBitStream().append(0x4, 4).append(4, 8).append(0x41, 8)},
      {"count itself cut short", TQrBitStream().append(0x4, 4).append(1, 3)},
      {"eci first byte 0xE0", TQrBitStream().append(0x7, 4).append(0xE0, 8).append(0, 16)},
      {"eci without a character set", TQrBitStream().append(0x7, 4).append(14, 8).append(0, 8)},
      {"structured append cut short", TQrBitStream().append(0x3, 4).append(0x12, 8).append(0, 4)},
      {"bytes invalid in their eci character set",
       TQrBitStream().append(0x7, 4).append(26, 8).append(0x4, 4).append(1, 8).append(0xFF, 8)},
      {"kanji cut short", TQrBitStream().append(0x8, 4).append(2, 8).append(0xD9F, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.stream), nullptr);
  }
}

TEST(TDecodedBitStreamParser, CarriesByteSegmentsLevelAndStructuredAppend) {
  TQrBitStream stream;
  // The structured append header is a sequence byte and a parity byte; it adds nothing to the text
  // and comes back in the result as two separate numbers.
  stream.append(0x3, 4).append(0x21, 8).append(0x5A, 8);
  stream.append(0x4, 4).append(2, 8).append(0x4142, 16);
  // Placed between two byte segments, this numeric one shows that the text keeps stream order
  // while the list of byte segments skips other modes.
  stream.append(0x1, 4).append(1, 10).append(9, 4);
  stream.append(0x4, 4).append(1, 8).append(0x43, 8);
  // The segments take 20 + 28 + 18 + 20 = 86 bits; whatever follows them in the codewords must not
  // reach the text, while RawBytes must return the input whole.
  const std::vector<std::uint8_t> bytes = stream.toCodewords(19);
  const auto result = TDecodedBitStreamParser::decode(bytes, TVersion::getVersionForNumber(1),
                                                      &TErrorCorrectionLevel::Q(), nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Text(), "AB9C");
  EXPECT_EQ(result->RawBytes(), bytes);
  EXPECT_EQ(result->ECLevel(), "Q");
  EXPECT_EQ(result->StructuredAppendSequenceNumber(), 0x21);
  EXPECT_EQ(result->StructuredAppendParity(), 0x5A);
  // ByteSegments may be null, as the numeric symbol below shows, so it is checked before being
  // dereferenced.
  ASSERT_TRUE(result->ByteSegments());
  ASSERT_EQ(result->ByteSegments()->Count(), 2);
  EXPECT_EQ((*result->ByteSegments())[0], (std::vector<std::uint8_t>{0x41, 0x42}));
  EXPECT_EQ((*result->ByteSegments())[1], (std::vector<std::uint8_t>{0x43}));

  TQrBitStream numeric;
  numeric.append(0x1, 4).append(1, 10).append(4, 4);
  // The level may be null as well, which gives an empty ECLevel.
  const auto plain = TDecodedBitStreamParser::decode(
      numeric.toCodewords(19), TVersion::getVersionForNumber(1), nullptr, nullptr);
  ASSERT_TRUE(plain);
  // With no byte segment the list is null, not empty, so callers have to test the pointer first.
  EXPECT_EQ(plain->ByteSegments(), nullptr);
  EXPECT_EQ(plain->ECLevel(), "");
  EXPECT_FALSE(plain->StructuredAppend());
  // Absence is marked by -1 because 0 could be a real sequence byte.
  EXPECT_EQ(plain->StructuredAppendSequenceNumber(), -1);
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
