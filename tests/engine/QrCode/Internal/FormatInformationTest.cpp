/*
 * Checks how a pair of 15-bit format words becomes an error correction level and a data mask. Each
 * word may be a damaged copy, so the tests set the number of wrong bits on either side of the
 * limit of three and weigh one copy against the other. The bit counter and the mapping from format
 * bits to levels, on which such decoding rests, are tested separately at the end.
 */
#include "engine/QrCode/Internal/FormatInformation.h"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::QrCode::Internal {
namespace {

// ISO/IEC 18004 Table C.1: level M (00), mask 101 masks to 100000011001110.
constexpr int kMMask5 = 0b100000011001110;

TEST(TFormatInformation, DecodesCopiesWithUpToThreeWrongBits) {
  struct Case {
    std::string_view name;
    int first;
    int second;
    // The ordinal differs from the level bits in the word: M has bits 00 but ordinal 1, Q has bits
    // 11 but ordinal 2.
    std::optional<int> level;  // ordinal
    int mask;
  };

  // The word 0 matches after XOR with the format mask 0x5412, which gives M with mask 0. Inverting
  // all 15 bits of kMMask5 gives 0x3F31, itself the code word of Q with mask 2; the expected M
  // with mask 5 rests on the exact second copy, whose entry 5 precedes entry 26. Entry 31 is
  // binary 11 111: level bits 3, mask 7.
  const Case cases[] = {
      {"standard example", kMMask5, kMMask5, 1, 5},
      {"0x5412 is M with mask 0", 0x5412, 0x5412, 1, 0},
      {"an unmasked word decodes in the second attempt", 0, 0, 1, 0},
      {"three bits off", kMMask5 ^ 0b10101, kMMask5 ^ 0b10101, 1, 5},
      {"first copy hopeless, second exact", 0x7FFF & ~kMMask5, kMMask5, 1, 5},
      {"entry 31 (Q, mask 7)", 0x2BED, 0, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto format = TFormatInformation::decodeFormatInformation(c.first, c.second);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->ErrorCorrectionLevel().ordinal(), *c.level);
    EXPECT_EQ(format->DataMask(), c.mask);
  }
}

TEST(TFormatInformation, RefusesWordsFourBitsFromEveryEntry) {
  // 0x541D is 4 bits from the M/0 code word and at least 4 from every other one, masked or not;
  // 0x5415 is 3 bits from M/0.
  EXPECT_FALSE(TFormatInformation::decodeFormatInformation(0x541D, 0x541D));
  // One readable copy is enough: the second word is the one just refused.
  const auto format = TFormatInformation::decodeFormatInformation(0x5415, 0x541D);
  ASSERT_TRUE(format);
  // The 1 shifted into the hash is the ordinal of M, not its format bits, which are 0.
  EXPECT_EQ(format->GetHashCode(), (1 << 3) | 0);  // M, mask 0
}

TEST(TFormatInformation, NearerCopyWinsAndTiesKeepTableOrder) {
  // Masked code words of M/0 and M/1 (ISO/IEC 18004 Table C.1).
  constexpr int kM0 = 0x5412;
  // The two code words differ in 7 bits, so a word with 2 flipped bits is still at least 5 away
  // from the other entry and cannot match it.
  constexpr int kM1 = 0x5125;

  struct Case {
    std::string_view name;
    int first;
    int second;
    int mask;
  };

  // In the first two cases distance 1 beats distance 2, although the nearer word belongs to the
  // later entry. In the ties both distances are 2, and mask 0 wins whichever copy holds it.
  const Case cases[] = {
      {"second copy nearer, later entry", kM0 ^ 0b11, kM1 ^ 0b1, 1},
      {"first copy nearer, later entry", kM1 ^ 0b1, kM0 ^ 0b11, 1},
      {"tie, first copy on the earlier entry", kM0 ^ 0b11, kM1 ^ 0b11, 0},
      {"tie, second copy on the earlier entry", kM1 ^ 0b11, kM0 ^ 0b11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto format = TFormatInformation::decodeFormatInformation(c.first, c.second);
    ASSERT_TRUE(format);
    // Comparing addresses checks that the result refers to the shared level object, not an equal
    // copy.
    EXPECT_EQ(&format->ErrorCorrectionLevel(), &TErrorCorrectionLevel::M());
    EXPECT_EQ(format->DataMask(), c.mask);
  }
}

TEST(TFormatInformation, NumBitsDifferingCountsAllThirtyTwoBits) {
  EXPECT_EQ(TFormatInformation::numBitsDiffering(0, 0), 0);
  // −1 has all 32 bits set, so the sign bit must be counted too.
  EXPECT_EQ(TFormatInformation::numBitsDiffering(0, -1), 32);
  EXPECT_EQ(TFormatInformation::numBitsDiffering(0x5412, 0x5413), 1);
  EXPECT_EQ(
      TFormatInformation::numBitsDiffering(0x12345678, 0x12345678 ^ static_cast<int>(0x80000001u)),
      2);
}

TEST(TErrorCorrectionLevel, ForBitsMapsFormatBitsAndRefusesOthers) {
  EXPECT_EQ(&TErrorCorrectionLevel::forBits(0), &TErrorCorrectionLevel::M());
  EXPECT_EQ(&TErrorCorrectionLevel::forBits(1), &TErrorCorrectionLevel::L());
  EXPECT_EQ(&TErrorCorrectionLevel::forBits(2), &TErrorCorrectionLevel::H());
  EXPECT_EQ(&TErrorCorrectionLevel::forBits(3), &TErrorCorrectionLevel::Q());
  // These values lie directly outside the valid range of 0 to 3.
  for (const int bits : {-1, 4}) {
    SCOPED_TRACE(bits);
    test::expectThrowWithText<EArgumentException>(
        [&] { (void)TErrorCorrectionLevel::forBits(bits); }, "Invalid argument");
  }
}

}  // namespace
}  // namespace tavoli::QrCode::Internal
