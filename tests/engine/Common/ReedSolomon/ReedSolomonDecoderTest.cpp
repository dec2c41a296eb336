/*
 * Drives the Reed-Solomon decoder with blocks built by a test encoder, damaged in a controlled way
 * and then decoded in place. The tests hold it to one contract: true means the vector now holds a
 * valid codeword, false means the vector is exactly as it was passed in. Random blocks over
 * several fields cover damage within and beyond the correctable range, and a plain polynomial
 * decoder supplies a second opinion on the same input. Further tests construct error patterns that
 * random damage would hardly hit. Each random test seeds one generator and draws from it across
 * its cases, so runs repeat, but adding a case or changing a trial count alters the data of the
 * cases after it.
 */
#include "engine/Common/ReedSolomon/ReedSolomonDecoder.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Common/ReedSolomon/GenericGF.h"
#include "tests/support/ReedSolomonEncoder.h"

namespace tavoli::Common::ReedSolomon {
namespace {

using test::TReedSolomonEncoder;

// Takes the raw generator output modulo `bound`, giving 0 to bound - 1. The mt19937 sequence is
// fixed by the standard, whereas the library distributions may differ between platforms. `bound`
// must be positive, as zero would divide by zero.
int randomBelow(std::mt19937& rng, int bound) {
  return static_cast<int>(rng() % static_cast<std::uint32_t>(bound));
}

// `length` counts the whole block, so only length - twoS symbols are drawn and the encoder
// supplies the rest.
std::vector<int> randomCodeword(const TGenericGF& field, std::mt19937& rng, int length, int twoS) {
  std::vector<int> data(static_cast<std::size_t>(length - twoS));
  for (int& c : data) {
    c = randomBelow(rng, field.size());
  }
  return TReedSolomonEncoder(field).encode(data, twoS);
}

// Adds a non-zero error to `count` distinct codewords.
void corrupt(const TGenericGF& field, std::mt19937& rng, std::vector<int>& block, int count) {
  std::vector<int> positions(block.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    positions[i] = static_cast<int>(i);
  }
  for (int i = 0; i < count; ++i) {
    // One step of a partial Fisher-Yates shuffle: the pick comes from the part not yet used, so no
    // position is hit twice and the damage is exactly `count` symbols. `count` must not exceed the
    // block length, or the bound drops to zero.
    const int pick = i + randomBelow(rng, static_cast<int>(positions.size()) - i);
    std::swap(positions[static_cast<std::size_t>(i)], positions[static_cast<std::size_t>(pick)]);
    // The XOR value runs from 1 to size - 1, for example 1 to 15 in GF(16). It is never zero, so
    // the symbol really changes, and it stays within the field because the sizes are powers of
    // two.
    block[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])] ^=
        1 + randomBelow(rng, field.size() - 1);
  }
}

// Whether `block` is a codeword, judged by re-encoding its data part.
bool isCodeword(const TGenericGF& field, const std::vector<int>& block, int twoS) {
  // Relies on the layout of data first and the twoS check codewords last.
  const std::vector<int> data(block.begin(), block.end() - twoS);
  return TReedSolomonEncoder(field).encode(data, twoS) == block;
}

// Hamming distance, the number of positions that differ. The loop runs over `a`, so `b` must be at
// least as long.
int distance(const std::vector<int>& a, const std::vector<int>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    count += a[i] != b[i] ? 1 : 0;
  }
  return count;
}

// Error counts at the edges that matter, from `from` to `to`, without repeats.
std::vector<int> errorCounts(std::initializer_list<int> counts, int from, int to) {
  // Keeps the order of first appearance. With twoS = 6 and s = 3, the counts {4, 5, 4, 6} limited
  // to 4..6 become {4, 5, 6}.
  std::vector<int> result;
  for (const int count : counts) {
    if (count >= from && count <= to &&
        std::find(result.begin(), result.end(), count) == result.end()) {
      result.push_back(count);
    }
  }
  return result;
}

// `length` includes the `twoS` check codewords, and `trials` applies to each error count
// separately. The field is held by reference and must outlive the case.
struct TCodeCase {
  std::string_view name;
  const TGenericGF& field;
  int length;
  int twoS;
  int trials;
};

// Blocks of size - 1 codewords (63 in GF(64), 15 in GF(16), 255 in GF(256)) use every location of
// the field. The others are shortened, so a computed error location can fall before the block.
// With odd twoS the division rounds down: 5 check codewords correct 2 errors.
std::vector<TCodeCase> codesOverEveryField() {
  return {
      {"GF(1024) 120/20", TGenericGF::Gf1024(), 120, 20, 6},
      {"GF(4096) 150/24", TGenericGF::Gf4096(), 150, 24, 3},
      {"GF(64) 63/10", TGenericGF::Gf64(), 63, 10, 15},
      {"GF(16) 15/6", TGenericGF::Gf16(), 15, 6, 30},
      {"Data Matrix 144x144 block", TGenericGF::Gf256Base1(), 218, 62, 3},
      {"Data Matrix 10x10, odd twoS", TGenericGF::Gf256Base1(), 8, 5, 30},
      {"QR full block", TGenericGF::Gf256Base0(), 255, 32, 6},
      {"QR 1-L, odd twoS", TGenericGF::Gf256Base0(), 26, 7, 30},
      {"GF(64) second", TGenericGF::Gf64Second(), 40, 8, 15},
      {"GF(256) base 1 second", TGenericGF::Gf256Base1Second(), 60, 16, 10},
  };
}

TEST(TReedSolomonDecoder, CorrectsUpToHalfTheEcCodewords) {
  std::mt19937 rng(2024);
  for (const TCodeCase& c : codesOverEveryField()) {
    SCOPED_TRACE(c.name);
    const TReedSolomonDecoder decoder(c.field);
    for (int errors = 0; errors <= c.twoS / 2; ++errors) {
      SCOPED_TRACE(errors);
      for (int trial = 0; trial < c.trials; ++trial) {
        const std::vector<int> codeword = randomCodeword(c.field, rng, c.length, c.twoS);
        std::vector<int> received = codeword;
        corrupt(c.field, rng, received, errors);
        ASSERT_TRUE(decoder.decode(received, c.twoS));
        ASSERT_EQ(received, codeword);
      }
    }
  }
}

TEST(TReedSolomonDecoder, MoreErrorsNeverComeBackAsAnUncheckedBlock) {
  std::mt19937 rng(99);
  for (const TCodeCase& c : codesOverEveryField()) {
    SCOPED_TRACE(c.name);
    const TReedSolomonDecoder decoder(c.field);
    int failed = 0;
    int otherCodeword = 0;
    const int s = c.twoS / 2;
    // For small codes these formulas coincide or leave the range, which errorCounts filters out.
    for (const int errors : errorCounts({s + 1, s + 2, (s + c.twoS) / 2, c.twoS}, s + 1, c.twoS)) {
      SCOPED_TRACE(errors);
      for (int trial = 0; trial < c.trials; ++trial) {
        const std::vector<int> codeword = randomCodeword(c.field, rng, c.length, c.twoS);
        std::vector<int> received = codeword;
        corrupt(c.field, rng, received, errors);
        const std::vector<int> before = received;
        if (!decoder.decode(received, c.twoS)) {
          ++failed;
          ASSERT_EQ(received, before) << "a failed block must come back as it went in";
          continue;
        }
        // Beyond twoS div 2 errors the received block can lie as close to another codeword as
        // to the sent one (or closer); that codeword is then a correct decoding of what was
        // received. What must never happen is a block that is no codeword at all.
        ++otherCodeword;
        ASSERT_TRUE(isCodeword(c.field, received, c.twoS));
        // An odd twoS allows one change more than s. With twoS = 7 the Euclidean steps stop below
        // degree 3, which still permits a locator of degree 7 - 3 = 4, and (7 + 1) / 2 is 4.
        ASSERT_LE(distance(received, before), (c.twoS + 1) / 2);
      }
    }
    // Summed over all error counts of this code, at least one block has to be refused.
    EXPECT_GT(failed, 0);
    RecordProperty(std::string(c.name) + " decoded to another codeword", otherCodeword);
  }
}

// The decoding steps as first designed, on TGenericGFPoly values: no final check, and a bad
// location stops the corrections half-way. `recheck` adds the final syndrome check.
bool referenceDecode(const TGenericGF& field, std::vector<int>& received, int twoS, bool recheck) {
  // Captures `received` by reference, so a second call after the corrections judges the corrected
  // block. Passing null only tests for zero and leaves the stored coefficients alone.
  const auto syndromesAllZero = [&](std::vector<int>* syndromes) {
    const TGenericGFPoly poly(field, received);
    bool allZero = true;
    for (int i = 0; i < twoS; ++i) {
      const int value = poly.evaluateAt(field.exp(i + field.GeneratorBase()));
      // Polynomials list the highest degree first, so syndrome i, the coefficient of x^i, goes to
      // index twoS - 1 - i.
      if (syndromes != nullptr) {
        (*syndromes)[static_cast<std::size_t>(twoS - 1 - i)] = value;
      }
      allZero = allZero && value == 0;
    }
    return allZero;
  };
  std::vector<int> syndromeCoefficients(static_cast<std::size_t>(twoS));
  if (syndromesAllZero(&syndromeCoefficients)) {
    return true;
  }
  // Extended Euclid on x^twoS and the syndrome polynomial. Throughout, r equals t times the
  // syndromes modulo x^twoS, so at the stop t is the error locator and r the error evaluator, up
  // to a common factor.
  TGenericGFPoly rLast = field.buildMonomial(twoS, 1);
  TGenericGFPoly r(field, syndromeCoefficients);
  TGenericGFPoly tLast = field.Zero();
  TGenericGFPoly t = field.One();
  while (r.degree() >= twoS / 2) {
    const TGenericGFPoly rLastLast = rLast;
    const TGenericGFPoly tLastLast = tLast;
    rLast = r;
    tLast = t;
    if (rLast.isZero()) {
      return false;
    }
    r = rLastLast;
    TGenericGFPoly q = field.Zero();
    const int inverse = field.inverse(rLast.getCoefficient(rLast.degree()));
    // Long division: each pass cancels the leading term of r and adds the matching term to q. The
    // zero test ends it when the division leaves no remainder.
    while (r.degree() >= rLast.degree() && !r.isZero()) {
      const int degreeDiff = r.degree() - rLast.degree();
      const int scale = field.multiply(r.getCoefficient(r.degree()), inverse);
      q = q.addOrSubtract(field.buildMonomial(degreeDiff, scale));
      r = r.addOrSubtract(rLast.multiplyByMonomial(degreeDiff, scale));
    }
    t = q.multiply(tLast).addOrSubtract(tLastLast);
    if (r.degree() >= rLast.degree()) {
      return false;
    }
  }
  const int sigmaTildeAtZero = t.getCoefficient(0);
  // A valid locator is a product of factors (1 - Xx), whose constant term is 1. Zero cannot be
  // scaled to that.
  if (sigmaTildeAtZero == 0) {
    return false;
  }
  const int inverse = field.inverse(sigmaTildeAtZero);
  const TGenericGFPoly sigma = t.multiply(inverse);
  const TGenericGFPoly omega = r.multiply(inverse);

  std::vector<int> locations;
  // With one error sigma is 1 + Xx, so the coefficient is the location itself. Otherwise every
  // non-zero element is tried, and the inverse of each root is a location. Degree 0 yields no
  // locations and so no corrections.
  if (sigma.degree() == 1) {
    locations.push_back(sigma.getCoefficient(1));
  } else {
    for (int i = 1; i < field.size() && std::ssize(locations) < sigma.degree(); ++i) {
      if (sigma.evaluateAt(i) == 0) {
        locations.push_back(field.inverse(i));
      }
    }
  }
  // Fewer roots than the degree means that sigma does not describe that many distinct errors in
  // this field.
  if (std::ssize(locations) < sigma.degree()) {
    return false;
  }
  for (std::size_t i = 0; i < locations.size(); ++i) {
    const int xiInverse = field.inverse(locations[i]);
    int denominator = 1;
    for (std::size_t j = 0; j < locations.size(); ++j) {
      if (i != j) {
        // The locations are distinct, so this factor is never zero and the denominator can be
        // inverted.
        denominator = field.multiply(denominator, 1 ^ field.multiply(locations[j], xiInverse));
      }
    }
    int magnitude = field.multiply(omega.evaluateAt(xiInverse), field.inverse(denominator));
    // With base 1 each syndrome carries one more factor of the location than with base 0, and this
    // divides it out.
    if (field.GeneratorBase() != 0) {
      magnitude = field.multiply(magnitude, xiInverse);
    }
    // The log is the degree of the damaged term, and the last codeword has degree 0. In a block of
    // 26, degree 3 maps to index 22 and degree 26 to -1.
    const std::ptrdiff_t position = std::ssize(received) - 1 - field.log(locations[i]);
    if (position < 0) {
      return false;
    }
    received[static_cast<std::size_t>(position)] ^= magnitude;
  }
  return !recheck || syndromesAllZero(nullptr);
}

TEST(TReedSolomonDecoder, AgreesWithStraightforwardPolynomialDecoding) {
  std::mt19937 rng(5);
  for (const TCodeCase& c : codesOverEveryField()) {
    SCOPED_TRACE(c.name);
    const TReedSolomonDecoder decoder(c.field);
    const int s = c.twoS / 2;
    for (const int errors :
         errorCounts({0, 1, s - 1, s, s + 1, s + 2, c.twoS, c.twoS + 2}, 0, c.length)) {
      SCOPED_TRACE(errors);
      for (int trial = 0; trial < c.trials; ++trial) {
        std::vector<int> received = randomCodeword(c.field, rng, c.length, c.twoS);
        corrupt(c.field, rng, received, errors);
        std::vector<int> expected = received;
        const bool expectedOk = referenceDecode(c.field, expected, c.twoS, true);
        std::vector<int> actual = received;
        ASSERT_EQ(decoder.decode(actual, c.twoS), expectedOk);
        // On failure the reference may have changed `expected` already, so the decoder's result is
        // compared with the untouched input instead.
        ASSERT_EQ(actual, expectedOk ? expected : received);
      }
    }
  }
}

// An error pattern equal to the code's generator restricted to its upper roots
// ∏ (x − α^(i+b)), twoS div 2 <= i < twoS: every syndrome from twoS div 2 up vanishes, so the
// syndrome polynomial starts with degree below twoS div 2 and the Euclidean steps never run.
TEST(TReedSolomonDecoder, RejectsBlockWhoseSyndromesHaveLowDegree) {
  struct Case {
    std::string_view name;
    const TGenericGF& field;
    int length;
    int twoS;
  };

  const Case cases[] = {
      {"QR", TGenericGF::Gf256Base0(), 26, 10},
      {"QR, odd twoS", TGenericGF::Gf256Base0(), 26, 7},
      {"Data Matrix", TGenericGF::Gf256Base1(), 18, 10},
  };
  std::mt19937 rng(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGenericGFPoly upperRoots = c.field.One();
    // For twoS = 10 this multiplies the factors for i = 5 to 9, giving degree 5 and six
    // coefficients.
    for (int i = c.twoS / 2; i < c.twoS; ++i) {
      upperRoots = upperRoots.multiply(
          TGenericGFPoly(c.field, {1, c.field.exp(i + c.field.GeneratorBase())}));
    }
    const std::vector<int> codeword = randomCodeword(c.field, rng, c.length, c.twoS);
    std::vector<int> received = codeword;
    const std::vector<int>& pattern = upperRoots.coefficients();
    // Both run from the back, so lowest degree meets lowest degree although the pattern is
    // shorter.
    std::transform(pattern.rbegin(), pattern.rend(), received.rbegin(), received.rbegin(),
                   [](int e, int v) { return e ^ v; });
    ASSERT_GT(distance(received, codeword), c.twoS / 2);

    // The steps as first designed find nothing to change and call the block corrected.
    std::vector<int> unchecked = received;
    // t is still One here, so sigma has degree 0 and the location list stays empty.
    EXPECT_TRUE(referenceDecode(c.field, unchecked, c.twoS, false));
    EXPECT_EQ(unchecked, received);

    std::vector<int> checked = received;
    EXPECT_FALSE(TReedSolomonDecoder(c.field).decode(checked, c.twoS));
    EXPECT_EQ(checked, received);
  }
}

// A single error at degree d >= length (in the zeros a shortened code leaves out) has the same
// syndromes as the remainder of m·x^d by the generator, which fits in the check codewords.
TEST(TReedSolomonDecoder, RejectsErrorLocatedBeforeTheBlock) {
  struct Case {
    std::string_view name;
    const TGenericGF& field;
    int length;
    int twoS;
    int degree;
  };

  const Case cases[] = {
      {"QR, just before the block", TGenericGF::Gf256Base0(), 26, 10, 26},
      {"QR", TGenericGF::Gf256Base0(), 26, 10, 200},
      {"Data Matrix", TGenericGF::Gf256Base1(), 18, 10, 40},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first data symbol of k stands at degree k - 1 + twoS. For degree 26 and twoS = 10 that
    // takes 17 symbols, as 16 + 10 = 26.
    std::vector<int> data(static_cast<std::size_t>(c.degree - c.twoS + 1), 0);
    data.front() = 0x5A;
    const std::vector<int> pattern = TReedSolomonEncoder(c.field).checkCodewords(data, c.twoS);
    const std::vector<int> codeword = randomCodeword(c.field, rng, c.length, c.twoS);
    std::vector<int> received = codeword;
    std::transform(pattern.rbegin(), pattern.rend(), received.rbegin(), received.rbegin(),
                   [](int e, int v) { return e ^ v; });
    const std::vector<int> before = received;
    EXPECT_FALSE(TReedSolomonDecoder(c.field).decode(received, c.twoS));
    EXPECT_EQ(received, before);
  }
}

TEST(TReedSolomonDecoder, RepairsBlocksOfPublishedSymbols) {
  struct Case {
    std::string_view name;
    const TGenericGF& field;
    std::vector<int> data;
    std::vector<int> check;
  };

  const Case cases[] = {
      // ISO/IEC 18004, the worked example "01234567" in a version 1-M symbol.
      {"QR 1-M 01234567",
       TGenericGF::Gf256Base0(),
       {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
        0x11},
       {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}},
      // ISO/IEC 16022, the worked example "123456" in a 10 × 10 symbol.
      {"Data Matrix 10x10 123456",
       TGenericGF::Gf256Base1(),
       {142, 164, 186},
       {114, 25, 5, 88, 102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int twoS = static_cast<int>(c.check.size());
    const std::vector<int> block = TReedSolomonEncoder(c.field).encode(c.data, twoS);
    // Ties the encoder to known check codewords before its output serves as the expected block.
    ASSERT_TRUE(std::equal(c.check.begin(), c.check.end(), block.end() - twoS));

    std::vector<int> received = block;
    for (int i = 0; i < twoS / 2; ++i) {
      // Damages positions 0, 3, 6 and so on, flipping a different single bit in each. The distance
      // assertion below confirms that no position repeated and no mask became zero.
      received[static_cast<std::size_t>(3 * i) % received.size()] ^= 0x80 >> i;
    }
    ASSERT_EQ(distance(received, block), twoS / 2);
    EXPECT_TRUE(TReedSolomonDecoder(c.field).decode(received, twoS));
    EXPECT_EQ(received, block);
  }
}

TEST(TReedSolomonDecoder, RejectsInputOutsideItsContract) {
  const TGenericGF& field = TGenericGF::Gf256Base0();
  const TReedSolomonDecoder decoder(field);
  std::mt19937 rng(8);
  const std::vector<int> codeword = randomCodeword(field, rng, 30, 10);

  struct Case {
    std::string_view name;
    int position;
    int value;
    int twoS;
  };

  // The twoS cases write codeword[0] back to position 0, so the block itself stays intact and only
  // the count is out of range.
  const Case cases[] = {
      {"codeword above the field", 4, 256, 10},
      {"negative codeword", 4, -1, 10},
      {"negative twoS", 0, codeword[0], -1},
      {"twoS beyond the field", 0, codeword[0], 257},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> received = codeword;
    received[static_cast<std::size_t>(c.position)] = c.value;
    const std::vector<int> before = received;
    EXPECT_FALSE(decoder.decode(received, c.twoS));
    EXPECT_EQ(received, before);
  }
}

}  // namespace
}  // namespace tavoli::Common::ReedSolomon
