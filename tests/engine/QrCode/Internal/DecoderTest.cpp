/*
 * Builds QR symbols as module grids with the test helpers and hands them straight to
 * TQRDecoder::decode, so no picture or detector takes part. The tests either leave a grid intact
 * and expect its text back, or damage, transpose or missize it and expect a corrected read or a
 * null result. The metadata attached to a result ties the two ends together: it is absent after an
 * upright read and marks a mirrored one, and the last test applies it to result points.
 */
#include "engine/QrCode/Internal/Decoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/QrCode/Internal/QRCodeDecoderMetaData.h"
#include "engine/QrCode/Internal/Version.h"
#include "engine/ResultPointImplementation.h"
#include "tests/support/QrSymbols.h"

namespace tavoli::QrCode::Internal {
namespace {

using test::buildQrModulesForBytes;

// Any letter other than L, M or Q yields H. In DecodesEveryBlockLayout a mistyped letter would
// still show up, because the decoded level is compared with the letter itself.
const TErrorCorrectionLevel& levelByName(char name) {
  switch (name) {
    case 'L':
      return TErrorCorrectionLevel::L();
    case 'M':
      return TErrorCorrectionLevel::M();
    case 'Q':
      return TErrorCorrectionLevel::Q();
    default:
      return TErrorCorrectionLevel::H();
  }
}

std::string sampleText(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // Cycles through the alphabet, so length 28 gives a to z followed by "ab", and length 0 gives
    // an empty string.
    text += static_cast<char>('a' + i % 26);
  }
  return text;
}

TEST(TQRDecoder, DecodesEveryBlockLayout) {
  // Versions whose levels have one group, two groups, and several longer blocks (5-Q: 2 × 15
  // and 2 × 16 data codewords; 10-H, 40-M), each with a different mask.
  struct Case {
    int version;
    char level;
    int mask;
  };

  constexpr Case kCases[] = {{1, 'L', 0},  {2, 'H', 1},  {5, 'Q', 2},  {7, 'H', 3},
                             {10, 'L', 4}, {10, 'H', 5}, {27, 'Q', 6}, {40, 'M', 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.version) + c.level);
    const TErrorCorrectionLevel& level = levelByName(c.level);
    // Byte mode overhead: 4 mode bits and an 8- or 16-bit count.
    const int overhead = c.version <= 9 ? 2 : 3;
    // The text fills the symbol completely. The header takes 12 bits (2 codewords) or 20 bits (3
    // codewords) after rounding up, which leaves 4 spare bits for the terminator and no room for
    // padding. In 1-L, 19 data codewords hold 17 characters: 4 + 8 + 136 = 148 of 152 bits.
    const std::string text =
        sampleText(static_cast<std::size_t>(test::qrDataCodewords(c.version, level) - overhead));
    Common::TBitMatrix modules = buildQrModulesForBytes(c.version, level, c.mask, text);
    TQRDecoder decoder;
    const auto result = decoder.decode(modules, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    EXPECT_EQ(result->ECLevel(), std::string(1, c.level));
    // An upright symbol carries no extra metadata; ReadsAMirroredSymbolOnTheSecondAttempt covers
    // the case where it does.
    EXPECT_EQ(result->Other(), nullptr);
  }
}

// Writes the byte-mode stream by hand in order to pass the codeword positions to be damaged. The
// count field is fixed at 8 bits, so this fits versions 1 to 9 and texts of up to 255 bytes.
// Positions index the final codeword stream, in which the blocks are interleaved and the check
// codewords follow the data.
Common::TBitMatrix corruptedSymbol(int version, const TErrorCorrectionLevel& level,
                                   std::string_view text, std::span<const int> positions) {
  test::TQrBitStream stream;
  stream.append(0x4, 4).append(static_cast<std::uint32_t>(text.size()), 8);
  for (const char c : text) {
    // The cast keeps the value within 0 to 255 even where char is signed.
    stream.append(static_cast<std::uint8_t>(c), 8);
  }
  return test::buildQrModules(version, level, 0,
                              stream.toCodewords(test::qrDataCodewords(version, level)), positions);
}

TEST(TQRDecoder, CorrectsUpToHalfTheCheckCodewordsOfEachBlock) {
  // Version 1-M: one block of 16 data and 10 check codewords, so 5 errors are correctable.
  // Version 5-Q: four blocks with 18 check codewords each; stream position 4i + 2 is codeword
  // i of block 2 for the first 15 rounds, so 9 errors there are correctable and 10 are not,
  // however clean the other blocks are.
  struct Case {
    std::string_view name;
    int version;
    const TErrorCorrectionLevel* level;
    std::vector<int> positions;
    bool decodes;
  };

  // In 1-M, positions 20 and 25 fall among the check codewords, which start at 16, and count as
  // errors just like damaged data; the failing case adds position 11. In 5-Q, blocks are numbered
  // from 0, and 34 = 4 · 8 + 2 is the ninth hit on block 2, 38 the tenth.
  const Case cases[] = {
      {"1-M, 5 errors", 1, &TErrorCorrectionLevel::M(), {0, 3, 7, 20, 25}, true},
      {"1-M, 6 errors", 1, &TErrorCorrectionLevel::M(), {0, 3, 7, 11, 20, 25}, false},
      {"5-Q, 9 errors in block 2",
       5,
       &TErrorCorrectionLevel::Q(),
       {2, 6, 10, 14, 18, 22, 26, 30, 34},
       true},
      {"5-Q, 10 errors in block 2",
       5,
       &TErrorCorrectionLevel::Q(),
       {2, 6, 10, 14, 18, 22, 26, 30, 34, 38},
       false},
  };
  const std::string text = "corrections";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Common::TBitMatrix modules = corruptedSymbol(c.version, *c.level, text, c.positions);
    TQRDecoder decoder;
    const auto result = decoder.decode(modules, nullptr);
    EXPECT_EQ(result != nullptr, c.decodes);
    // A refused symbol gives a null result, so the text is compared only when there is one.
    if (result) {
      EXPECT_EQ(result->Text(), text);
    }
  }
}

TEST(TQRDecoder, ReadsAMirroredSymbolOnTheSecondAttempt) {
  // Version 8 carries version information and version 3 does not, so the mirrored read is
  // exercised both with and without those extra bits.
  for (const int version : {3, 8}) {
    SCOPED_TRACE(version);
    const std::string text = "mirror image";
    const Common::TBitMatrix upright =
        buildQrModulesForBytes(version, TErrorCorrectionLevel::L(), 6, text);
    // Transposing swaps columns and rows, which leaves the three finder patterns in their corners
    // but puts the format bits and data in mirrored order.
    Common::TBitMatrix modules = test::transposed(upright);
    TQRDecoder decoder;
    const auto result = decoder.decode(modules, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    // The cast gives null both for absent metadata and for metadata of another type, so the next
    // assertion covers both.
    const auto* meta = dynamic_cast<const TQRCodeDecoderMetaData*>(result->Other());
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->IsMirrored());
  }
}

TEST(TQRDecoder, FallsBackToTheSecondVersionCopy) {
  const std::string text = "version copies";
  // Version 7 is the smallest that stores its version in the symbol; its side is 45 modules.
  Common::TBitMatrix modules = buildQrModulesForBytes(7, TErrorCorrectionLevel::M(), 1, text);
  const int d = modules.width();
  // The copy read first lies left of the top-right finder (columns d − 11 … d − 9, rows 0 … 5);
  // 6 flipped bits leave it nowhere near version 7.
  for (int j = 0; j < 6; ++j) {
    // Flips the middle column of the 3 × 6 block, column 35 here: 6 of its 18 bits, where the
    // version code can correct 3.
    modules.flip(d - 10, j);
  }
  TQRDecoder decoder;
  // Decoding a clone keeps the original grid, with just its first copy ruined, for the second half
  // of the test.
  Common::TBitMatrix firstRuined = modules.Clone();
  const auto result = decoder.decode(firstRuined, nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Text(), text);
  // With the copy above the bottom-left finder ruined too, nothing is read.
  for (int j = 0; j < 6; ++j) {
    // These are the transposed positions of the first flips. The two copies mirror each other
    // across the diagonal, so both now hold the same damage and a mirrored reading gains nothing
    // either.
    modules.flip(j, d - 10);
  }
  EXPECT_EQ(decoder.decode(modules, nullptr), nullptr);
}

TEST(TQRDecoder, RefusesGridsOfNoQrSize) {
  TQRDecoder decoder;
  // Valid sides run from 21 to 177 in steps of 4. 17 has the right remainder but is too small; the
  // others leave remainder 0, 2 or 3.
  for (const int dimension : {17, 20, 22, 23}) {
    SCOPED_TRACE(dimension);
    Common::TBitMatrix grid(dimension);
    EXPECT_EQ(decoder.decode(grid, nullptr), nullptr);
  }
  // Both 25 and 21 are valid sides, so it is the unequal pair that must be refused.
  Common::TBitMatrix wide(25, 21);
  EXPECT_EQ(decoder.decode(wide, nullptr), nullptr);
  EXPECT_EQ(decoder.decode(std::vector<std::vector<bool>>{}, nullptr), nullptr);
  EXPECT_EQ(decoder.decode(std::vector<std::vector<bool>>(21, std::vector<bool>(20)), nullptr),
            nullptr);
}

TEST(TQRDecoder, DecodesRowsOfBooleans) {
  const std::string text = "rows";
  const Common::TBitMatrix modules = buildQrModulesForBytes(1, TErrorCorrectionLevel::H(), 4, text);
  std::vector<std::vector<bool>> image(21, std::vector<bool>(21));
  for (int i = 0; i < 21; ++i) {
    for (int j = 0; j < 21; ++j) {
      // The nested vectors are indexed row first, getBit column first; swapping them would hand
      // over a transposed symbol.
      image[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = modules.getBit(j, i);
    }
  }
  TQRDecoder decoder;
  const auto result = decoder.decode(image, nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Text(), text);
}

TEST(TQRCodeDecoderMetaData, SwapsFirstAndThirdPointOnlyWhenMirrored) {
  const auto p = [](float x) {
    return std::make_shared<TResultPoint>(x, 0.0f);
  };
  // The x values 1 to 4 serve as labels: the order stays 1, 2, 3, 4 after the unmirrored call and
  // becomes 3, 2, 1, 4 after the mirrored one.
  std::vector<IResultPointPtr> points{p(1), p(2), p(3), p(4)};
  TQRCodeDecoderMetaData(false).applyMirroredCorrection(points);
  EXPECT_EQ(points[0]->x(), 1.0f);
  TQRCodeDecoderMetaData(true).applyMirroredCorrection(points);
  EXPECT_EQ(points[0]->x(), 3.0f);
  EXPECT_EQ(points[2]->x(), 1.0f);
  EXPECT_EQ(points[3]->x(), 4.0f);
  // With fewer than three points there is no third one to swap, and the list must stay as it is.
  std::vector<IResultPointPtr> two{p(1), p(2)};
  TQRCodeDecoderMetaData(true).applyMirroredCorrection(two);
  EXPECT_EQ(two[0]->x(), 1.0f);
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
