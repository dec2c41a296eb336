/*
 * Checks how joinSequences turns the parts of a split message into one symbol with the whole text.
 * Parts are recognised by their metadata alone: sequence and parity for QR Code, a string of
 * key=value fields for PDF417. The helpers part and macroSegment build such symbols, each with one
 * raw byte and an outline 50 wide, so that texts, bytes and positions can be followed into the
 * joined result. An incomplete sequence gives no joined symbol.
 */
#include "engine/Scan/StructuredAppend.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ResultMetaData.h"

namespace tavoli::Scan {
namespace {

// The index counts from 0 and goes above the low four bits, which hold the count less one: part 2
// of 3 is 2 · 16 + 2 = 34.
TFoundSymbol part(const std::string& text, int index, int count, int parity, float left) {
  auto result =
      std::make_unique<TReadResult>(text, std::vector<std::uint8_t>{0x40},
                                    std::vector<IResultPointPtr>{}, TBarcodeFormat::QR_CODE);
  result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
                      TResultMetaData::CreateIntegerMetadata(index << 4 | (count - 1)));
  result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_PARITY,
                      TResultMetaData::CreateIntegerMetadata(parity));
  return {std::move(result),
          {Point{left, 0}, Point{left + 50, 0}, Point{left + 50, 50}, Point{left, 50}},
          {}};
}

// The fields stay one string, so the code under test has to parse them itself.
TFoundSymbol macroSegment(const std::string& text, const std::string& extra, float left) {
  auto result =
      std::make_unique<TReadResult>(text, std::vector<std::uint8_t>{0x40},
                                    std::vector<IResultPointPtr>{}, TBarcodeFormat::PDF_417);
  result->putMetadata(TResultMetadataType::PDF417_EXTRA_METADATA,
                      TResultMetaData::CreateStringMetadata(extra));
  return {std::move(result),
          {Point{left, 0}, Point{left + 50, 0}, Point{left + 50, 50}, Point{left, 50}},
          {}};
}

// Segment B gives the count through its flag: the last segment has index 1, so there are 2. File
// 777 also announces 2 segments but has only one, and must neither be joined nor lend its text to
// file 042.
TEST(StructuredAppendTest, JoinsMacroPdf417SegmentsOfOneFile) {
  std::vector<TFoundSymbol> found;
  // The count from the segment count field, or from the last segment's flag.
  found.push_back(
      macroSegment("B", "rows=3;columns=2;segmentIndex=1;fileId=042;lastSegment=1", 100));
  found.push_back(macroSegment(
      "A", "rows=3;columns=2;segmentIndex=0;fileId=042;lastSegment=0;segmentCount=2", 0));
  // Another file's segment, and a symbol that is no segment.
  found.push_back(macroSegment(
      "X", "rows=3;columns=2;segmentIndex=0;fileId=777;lastSegment=0;segmentCount=2", 200));
  found.push_back(macroSegment("Y", "rows=3;columns=2", 300));
  const std::vector<TFoundSymbol> joined = joinSequences(found);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].result->text(), "AB");
  EXPECT_EQ(joined[0].result->format(), TBarcodeFormat::PDF_417);
  EXPECT_EQ(joined[0].joinedParts, (std::vector<int>{0, 1}));
}

// The parts arrive as C, A, B, so the text shows that the index decides the order. The raw bytes
// add up to 3, one for each part, and the outline spans all parts: the last one starts at 200 and
// ends at 250.
TEST(StructuredAppendTest, JoinsACompleteSequenceInIndexOrder) {
  std::vector<TFoundSymbol> found;
  found.push_back(part("C", 2, 3, 7, 200));
  found.push_back(part("A", 0, 3, 7, 0));
  found.push_back(part("B", 1, 3, 7, 100));
  const std::vector<TFoundSymbol> joined = joinSequences(found);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].result->text(), "ABC");
  EXPECT_EQ(joined[0].result->rawBytes().size(), 3u);
  EXPECT_EQ(joined[0].joinedParts, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(joined[0].position[0], (Point{0, 0}));
  EXPECT_EQ(joined[0].position[2], (Point{250, 50}));
}

// Parts 0 and 2 of 3 leave a gap, and index 1 with parity 8 must not fill it although its index
// and count fit.
TEST(StructuredAppendTest, JoinsNothingIncompleteOrMismatched) {
  std::vector<TFoundSymbol> missing;
  missing.push_back(part("A", 0, 3, 7, 0));
  missing.push_back(part("C", 2, 3, 7, 200));
  EXPECT_TRUE(joinSequences(missing).empty());

  // Another sequence's part (another parity) does not fill the gap.
  missing.push_back(part("X", 1, 3, 8, 100));
  EXPECT_TRUE(joinSequences(missing).empty());

  // A sequence of one is a plain symbol, and an index past the count is damage.
  std::vector<TFoundSymbol> odd;
  odd.push_back(part("A", 0, 1, 7, 0));
  // Index 3 with a count of 2 lies outside the valid 0 to 1.
  odd.push_back(part("B", 3, 2, 9, 100));
  EXPECT_TRUE(joinSequences(odd).empty());
  EXPECT_FALSE(sequencePart(*odd[0].result));
  EXPECT_FALSE(sequencePart(*odd[1].result));
}

// Each index occurs twice with the same parity and count. The result must be one AB, not AABB and
// not two messages.
TEST(StructuredAppendTest, TwoCopiesOfASequenceGiveOneMessage) {
  std::vector<TFoundSymbol> found;
  found.push_back(part("A", 0, 2, 5, 0));
  found.push_back(part("B", 1, 2, 5, 100));
  found.push_back(part("A", 0, 2, 5, 300));
  found.push_back(part("B", 1, 2, 5, 400));
  const std::vector<TFoundSymbol> joined = joinSequences(found);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].result->text(), "AB");
}

}  // namespace
}  // namespace tavoli::Scan
