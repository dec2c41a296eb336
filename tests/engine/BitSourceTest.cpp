/*
 * Checks that a bit source hands out fields of 1 to 32 bits, highest bit first, wherever they
 * start within a byte. Hand-made cases cover chosen boundaries, random widths are compared with a
 * slow bit-by-bit reader, and refused reads must leave the position untouched.
 */
#include "engine/BitSource.h"

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli {
namespace {

TEST(TBitSource, ReadsFieldsAcrossByteBoundaries) {
  struct Case {
    std::string_view name;
    std::vector<std::uint8_t> bytes;
    std::vector<int> widths;
    std::vector<std::uint32_t> values;
  };

  // For the odd widths, A5 5A C3 is 10100101 01011010 11000011: the first 3 bits, 101, give 0x5,
  // the next 7, 0010101, give 0x15, and the last 14, 01101011000011, give 0x1AC3.
  const Case cases[] = {
      {"nibble, byte, nibble", {0x12, 0x34}, {4, 8, 4}, {0x1, 0x23, 0x4}},
      {"32 bits at once", {0xFF, 0xFF, 0xFF, 0xFF}, {32}, {0xFFFFFFFF}},
      {"32 bits from mid-byte", {0x0F, 0xFF, 0xFF, 0xFF, 0xF0}, {4, 32, 4}, {0x0, 0xFFFFFFFF, 0x0}},
      {"odd widths", {0xA5, 0x5A, 0xC3}, {3, 7, 14}, {0x5, 0x15, 0x1AC3}},
      {"single bits", {0x80}, {1, 1, 6}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitSource source(c.bytes);
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      EXPECT_EQ(source.readBits(c.widths[i]), c.values[i]) << i;
    }
    EXPECT_EQ(source.available(), 0);
  }
}

TEST(TBitSource, MatchesBitByBitReading) {
  // The fixed seed makes a failing sequence of widths repeatable.
  std::mt19937 rng(17);
  std::vector<std::uint8_t> bytes(64);
  for (std::uint8_t& b : bytes) {
    b = static_cast<std::uint8_t>(rng());
  }
  for (int round = 0; round < 20; ++round) {
    TBitSource source(bytes);
    int bit = 0;
    while (source.available() > 0) {
      // Draws 1 to 32 bits, capped at what is left, so the last read ends exactly at bit 512 and
      // the loop stops.
      const int width = std::min(1 + static_cast<int>(rng() % 32), source.available());
      std::uint32_t expected = 0;
      for (int k = 0; k < width; ++k, ++bit) {
        const int byteValue = bytes[static_cast<std::size_t>(bit / 8)];
        // bit % 8 = 0 is the byte's top bit, shifted down by 7.
        expected = (expected << 1) | static_cast<std::uint32_t>((byteValue >> (7 - bit % 8)) & 1);
      }
      ASSERT_EQ(source.readBits(width), expected) << "at bit " << bit - width;
      ASSERT_EQ(source.available(), 8 * static_cast<int>(bytes.size()) - bit);
      ASSERT_EQ(source.ByteOffset(), bit / 8);
      ASSERT_EQ(source.BitOffset(), bit % 8);
    }
  }
}

TEST(TBitSource, RejectsCountsOutsideRangeOrAvailable) {
  struct Case {
    std::string_view name;
    int skip;  // bits read first
    int numBits;
    std::string_view message;
  };

  const Case cases[] = {
      {"zero", 0, 0, "0numBits"},
      {"negative", 0, -1, "-1numBits"},
      {"above 32", 0, 33, "33numBits"},
      {"past the end", 32, 1, "1numBits"},
      {"past the end from mid-byte", 27, 6, "6numBits"},
  };
  const std::vector<std::uint8_t> bytes{0xFF, 0xFF, 0xFF, 0xFF};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitSource source(bytes);
    // A skip of zero must not be read, because readBits(0) itself throws, as the first case shows.
    if (c.skip > 0) {
      (void)source.readBits(c.skip);
    }
    test::expectThrowWithText<EArgumentException>([&] { (void)source.readBits(c.numBits); },
                                                  c.message);
    EXPECT_EQ(source.available(), 32 - c.skip) << "a refused read consumes nothing";
  }
}

}  // namespace
}  // namespace tavoli
