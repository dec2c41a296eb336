/*
 * Damages a known good PDF417 symbol and checks that correctErrors restores it in place, or
 * refuses. The arithmetic is modulo 929, and a result without a value means refusal, while a
 * number tells how many codewords were changed. An empty list from syndromes marks a consistent
 * codeword, which the tests use as an independent check on a repair. Fixed seeds keep the random
 * damage repeatable.
 */
#include "engine/Pdf417/Internal/ErrorCorrection.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::Pdf417::Internal {
namespace {

// A zint symbol of "Tavoli PDF417 test" at EC level 2: 13 data and 8 error-correction
// codewords.
const std::vector<int> kSymbol = {13,  597, 21,  431, 266, 868, 453, 178, 121, 236, 829,
                                  138, 599, 524, 158, 778, 87,  389, 204, 457, 508};
constexpr int kNumEC = 8;

TEST(Pdf417ErrorCorrection, CleanSymbolChecks) {
  std::vector<int> codewords = kSymbol;
  EXPECT_TRUE(syndromes(codewords, kNumEC).empty());
  // Zero is a success with nothing to change, not a refusal.
  EXPECT_EQ(correctErrors(codewords, kNumEC, {}), 0);
  EXPECT_EQ(codewords, kSymbol);
}

TEST(Pdf417ErrorCorrection, RepairsErrorsAndErasuresUpToCapacity) {
  std::mt19937 random(417);
  // (errors, erasures) with 2·errors + erasures <= 8.
  const std::pair<int, int> cases[] = {{1, 0}, {4, 0}, {0, 8}, {2, 4}, {3, 2}, {1, 6}};
  for (const auto& [errors, erasures] : cases) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<int> codewords = kSymbol;
      std::vector<int> positions(codewords.size());
      for (std::size_t i = 0; i < positions.size(); ++i) {
        positions[i] = static_cast<int>(i);
      }
      // Taking positions from the front of a shuffled list keeps them distinct, so errors and
      // erasures never overlap and the expected count is exact.
      std::shuffle(positions.begin(), positions.end(), random);
      for (int k = 0; k < errors + erasures; ++k) {
        int& c = codewords[static_cast<std::size_t>(positions[static_cast<std::size_t>(k)])];
        // Adds 1 to 928 modulo 929, so the codeword always changes: 508 plus 928 becomes 507.
        c = (c + 1 + static_cast<int>(random() % 928)) % 929;
      }
      // The first `errors` positions are kept from the decoder; only the ones after them are
      // reported as erasures.
      const std::vector<int> erased(positions.begin() + errors,
                                    positions.begin() + errors + erasures);
      const std::optional<int> changed = correctErrors(codewords, kNumEC, erased);
      ASSERT_TRUE(changed.has_value()) << errors << " errors, " << erasures << " erasures";
      EXPECT_EQ(*changed, errors + erasures);
      EXPECT_EQ(codewords, kSymbol);
    }
  }
}

TEST(Pdf417ErrorCorrection, BeyondCapacityIsRefusedOrAnotherCodeword) {
  std::mt19937 random(929);
  int refused = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<int> codewords = kSymbol;
    for (int k = 0; k < 6; ++k) {
      // A draw may repeat a position or the old value, so fewer than six codewords can be wrong
      // and a true repair remains possible.
      codewords[random() % codewords.size()] = static_cast<int>(random() % 929);
    }
    const std::vector<int> before = codewords;
    const std::optional<int> changed = correctErrors(codewords, kNumEC, {});
    if (!changed) {
      ++refused;
      // A refusal must leave the caller's codewords untouched.
      EXPECT_EQ(codewords, before);
    } else {
      EXPECT_TRUE(syndromes(codewords, kNumEC).empty());
    }
  }
  EXPECT_GT(refused, 150);
}

TEST(Pdf417ErrorCorrection, RefusesInputOutsideTheContract) {
  std::vector<int> codewords = kSymbol;
  // Valid codewords are 0 to 928.
  codewords[3] = 929;
  EXPECT_FALSE(correctErrors(codewords, kNumEC, {}).has_value());
  // Restored so that the refusals below come from their own bad argument and not from the 929.
  codewords = kSymbol;
  const std::vector<int> outside = {30};
  EXPECT_FALSE(correctErrors(codewords, kNumEC, outside).has_value());
  // Nine erasures exceed the eight error-correction codewords.
  const std::vector<int> tooMany = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(correctErrors(codewords, kNumEC, tooMany).has_value());
  EXPECT_FALSE(correctErrors(codewords, 0, {}).has_value());
  // With 21 of 21 codewords used for correction, no data would be left.
  EXPECT_FALSE(correctErrors(codewords, 21, {}).has_value());
}

}  // namespace
}  // namespace tavoli::Pdf417::Internal
