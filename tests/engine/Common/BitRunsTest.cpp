#include "engine/Common/BitRuns.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/BitArray.h"

namespace tavoli::Common {
namespace {

// Every run length from every start, against a walk bit by bit, over rows whose runs end on
// and across word boundaries and rows that end inside a word.
TEST(BitRunsTest, RunLengthsMatchABitByBitWalk) {
  std::mt19937 random(7);
  for (const int width : {1, 31, 32, 33, 64, 95, 200}) {
    for (int trial = 0; trial < 20; ++trial) {
      TBitArray row(width);
      // Long and short runs alike: a run goes on with a chance that differs per trial.
      std::bernoulli_distribution goesOn(0.5 + 0.024 * trial);
      bool dark = (trial & 1) != 0;
      for (int x = 0; x < width; ++x) {
        dark = goesOn(random) ? dark : !dark;
        row.SetBit(x, dark);
      }
      const std::span<const std::uint32_t> words = row.Bits();
      for (int from = 0; from < width; ++from) {
        for (const int end : {width, (from + width + 1) / 2}) {
          int expected = 1;
          while (from + expected < end && row.GetBit(from + expected) == row.GetBit(from)) {
            ++expected;
          }
          ASSERT_EQ(runLengthFrom(words, from, end), expected)
              << "width " << width << " trial " << trial << " from " << from << " end " << end;
        }
        ASSERT_EQ(bitAt(words, from), row.GetBit(from));
      }
    }
  }
}

}  // namespace
}  // namespace tavoli::Common
