#include "engine/Pdf417/Internal/DecodedBitStreamParser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Pdf417/Internal/MacroData.h"

namespace tavoli::Pdf417::Internal {
namespace {

std::string textOf(const std::vector<int>& codewords) {
  const auto result = decodeCodewords(codewords, "2", nullptr);
  return result ? result->Text() : std::string("<null>");
}

// Data codewords of symbols zint made, with the text it was given.
TEST(Pdf417DecodedBitStreamParser, ReadsEveryCompactionModeAsZintWritesIt) {
  const struct {
    std::vector<int> codewords;
    std::string text;
  } cases[] = {
      {{13, 597, 21, 431, 266, 868, 453, 178, 121, 236, 829, 138, 599}, "Tavoli PDF417 test"},
      // Sub-modes, shifts and latches in text, then a numeric run, then text again.
      {{32,  387, 263, 123, 854, 807, 28,  57,  58,  76,  812, 843, 809, 296, 896, 833,
        897, 809, 902, 211, 358, 354, 304, 269, 753, 190, 900, 807, 133, 119, 900, 900},
       "Mixed: a1b2-c3 ~ {x} 12345678901234567890 end"},
      {{6, 902, 13, 782, 767, 900}, "1234567"},
      // Byte compaction, the count not a multiple of six (901).
      {{8, 901, 104, 233, 108, 108, 111, 900}, "h\xC3\xA9llo"},
      // ECI 26 (UTF-8), then groups of six bytes (924), then text.
      {{16, 927, 26, 924, 331, 336, 597, 324, 546, 900, 832, 780, 32, 94, 156, 239},
       "\xC5\xBC\xC3\xB3\xC5\x82w abcdefgh"},
      // ECI 7 (ISO-8859-5).
      {{10, 927, 7, 924, 321, 499, 691, 628, 290, 900},
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {{12, 1, 63, 125, 810, 32, 94, 178, 1, 63, 125, 900}, "ABCDEFabcdef012345"},
  };

  for (const auto& c : cases) {
    EXPECT_EQ(textOf(c.codewords), c.text);
  }
}

TEST(Pdf417DecodedBitStreamParser, ByteShiftAndSubModeShifts) {
  // "A", shift to byte 0xE9, then "B" still in the alpha sub-mode.
  EXPECT_EQ(textOf({5, 0 * 30 + 29, 913, 0xE9, 1 * 30 + 29}),
            "A\xC3\xA9"
            "B");
  // Lower latch, "ab", alpha shift for "C", then "d" in lower again.
  EXPECT_EQ(textOf({5, 27 * 30 + 0, 1 * 30 + 27, 2 * 30 + 3}), "abCd");
  // Punctuation shift in mixed, back to mixed after one character.
  EXPECT_EQ(textOf({4, 28 * 30 + 1, 29 * 30 + 3, 2 * 30 + 29}), "1@2");
}

TEST(Pdf417DecodedBitStreamParser, MacroControlBlock) {
  // zint --structapp=2,5,123456 "AB12": segment 1 of 5, file ID 123 456.
  auto result = decodeCodewords(
      std::vector<int>{16, 901, 65, 66, 49, 50, 900, 928, 111, 101, 123, 456, 923, 1, 111, 105},
      "2", nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "AB12");
  EXPECT_EQ(result->SymbologyIdentifier(), "]L2");
  const auto* macro = dynamic_cast<const TMacroData*>(result->Other());
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->segmentIndex, 1);
  EXPECT_EQ(macro->fileId, "123456");
  EXPECT_EQ(macro->segmentCount, 5);
  EXPECT_FALSE(macro->lastSegment);

  // The last segment, with a file name ("AB" in text compaction) and a time stamp.
  result = decodeCodewords(
      std::vector<int>{15, 901, 65, 900, 928, 111, 104, 923, 0, 1, 923, 2, 111, 105, 922}, "2",
      nullptr);
  ASSERT_NE(result, nullptr);
  macro = dynamic_cast<const TMacroData*>(result->Other());
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->segmentIndex, 4);
  EXPECT_TRUE(macro->lastSegment);
  EXPECT_EQ(macro->fileName, "AB");
  EXPECT_EQ(macro->timeStamp, 5);
  EXPECT_EQ(macro->fileId, "");
}

TEST(Pdf417DecodedBitStreamParser, MalformedStreamsGiveNothing) {
  const std::vector<int> cases[] = {
      {},
      {1},                                // nothing but the length
      {3, 1, 903},                        // reserved codeword
      {3, 913},                           // byte shift without its byte
      {3, 913, 300},                      // byte shift to a value that is no byte
      {3, 902, 5},                        // numeric group without its leading 1
      {4, 927},                           // ECI without its number
      {4, 927, 899},                      // ECI without a character set
      {4, 1, 928, 111},                   // control block cut short
      {6, 1, 928, 111, 101, 923, 9},      // ... and a field that does not exist
      {5, 924, 899, 899, 899, 899, 899},  // a group of five worth more than six bytes
  };
  for (const auto& codewords : cases) {
    EXPECT_EQ(decodeCodewords(codewords, "0", nullptr), nullptr) << codewords.size();
  }
}

}  // namespace
}  // namespace tavoli::Pdf417::Internal
