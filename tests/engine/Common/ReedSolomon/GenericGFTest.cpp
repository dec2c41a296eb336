/*
 * Tests finite-field arithmetic and the polynomials built on it. The field's multiplication is
 * compared with a slow one that uses no tables, and polynomial operations are compared by
 * evaluating both sides at chosen points. Field elements are ints below the field's size, and
 * addition is XOR, so subtraction is the same operation. Polynomials belong to one field and list
 * their coefficients from the highest power down; mixing two fields throws, even when their
 * parameters agree. The generators are seeded, so each run draws the same values.
 */
#include "engine/Common/ReedSolomon/GenericGF.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::Common::ReedSolomon {
namespace {

struct TFieldCase {
  std::string_view name;
  const TGenericGF& field;
  // The field's reduction polynomial as a bit mask, top term included: 0x13 is 10011, or x^4 + x +
  // 1, for GF(16).
  int primitive;
};

std::vector<TFieldCase> allFields() {
  return {
      {"GF(1024)", TGenericGF::Gf1024(), 0x409},
      {"GF(4096)", TGenericGF::Gf4096(), 0x1069},
      {"GF(64)", TGenericGF::Gf64(), 0x43},
      {"GF(16)", TGenericGF::Gf16(), 0x13},
      {"GF(256) base 1", TGenericGF::Gf256Base1(), 0x12D},
      {"GF(256) base 0", TGenericGF::Gf256Base0(), 0x11D},
      {"GF(64) second", TGenericGF::Gf64Second(), 0x43},
      {"GF(256) base 1 second", TGenericGF::Gf256Base1Second(), 0x12D},
  };
}

// Schoolbook product of two polynomials over GF(2) (bit masks), reduced by `primitive`: the
// definition of multiplication in GF(2^m), independent of the log and exp tables.
int carrylessMultiply(int a, int b, int primitive, int size) {
  std::uint32_t product = 0;
  // b must not be negative: shifting it right would never reach 0.
  for (int bit = 0; (b >> bit) != 0; ++bit) {
    if (((b >> bit) & 1) != 0) {
      product ^= static_cast<std::uint32_t>(a) << bit;
    }
  }
  // Reduce from the top: x^bit = x^(bit−m)·x^m, and x^m is the rest of the primitive polynomial.
  const int m = std::countr_zero(static_cast<std::uint32_t>(size));
  // Two factors of degree m − 1 at most give degree 2m − 2 at most. The order has to be downwards,
  // since each XOR can set lower bits that need reducing later. In GF(16), 8·2 gives 16, and 16 ^
  // 0x13 = 3.
  for (int bit = 2 * m - 2; bit >= m; --bit) {
    if (((product >> bit) & 1) != 0) {
      product ^= static_cast<std::uint32_t>(primitive) << (bit - m);
    }
  }
  return static_cast<int>(product);
}

// bound must be positive. The engine's raw output is fixed by the C++ standard, so the draws are
// the same on every library, which the standard distributions do not promise.
int randomBelow(std::mt19937& rng, int bound) {
  return static_cast<int>(rng() % static_cast<std::uint32_t>(bound));
}

TEST(TGenericGF, TablesDescribeAPrimitiveField) {
  std::mt19937 rng(1);
  for (const TFieldCase& c : allFields()) {
    SCOPED_TRACE(c.name);
    const TGenericGF& field = c.field;
    const int size = field.size();
    // α generates every non-zero element exactly once before returning to 1.
    std::vector<bool> seen(static_cast<std::size_t>(size), false);
    // size − 1 powers, all different and all between 1 and size − 1, must cover every non-zero
    // element.
    for (int i = 0; i < size - 1; ++i) {
      const int element = field.exp(i);
      ASSERT_GT(element, 0);
      ASSERT_LT(element, size);
      ASSERT_FALSE(seen[static_cast<std::size_t>(element)]) << "α^" << i << " repeats";
      seen[static_cast<std::size_t>(element)] = true;
      ASSERT_EQ(field.log(element), i);
    }
    EXPECT_EQ(field.exp(size - 1), 1);
    for (int a = 1; a < size; ++a) {
      ASSERT_EQ(field.multiply(a, field.inverse(a)), 1) << a;
    }
    // 0 has no logarithm, so a product with it cannot come from adding logarithms and needs its
    // own case.
    EXPECT_EQ(field.multiply(0, 5), 0);
    EXPECT_EQ(field.multiply(5, 0), 0);
    for (int trial = 0; trial < 3000; ++trial) {
      const int a = randomBelow(rng, size);
      const int b = randomBelow(rng, size);
      ASSERT_EQ(field.multiply(a, b), carrylessMultiply(a, b, c.primitive, size))
          << a << " · " << b;
    }
  }
}

TEST(TGenericGF, MisuseThrowsWithExactText) {
  const TGenericGF& field = TGenericGF::Gf256Base0();
  const TGenericGFPoly poly(field, {1, 2, 3});
  // The texts are matched exactly, and they differ in capitals and plural from call to call.
  test::expectThrowWithText<EArgumentException>([&] { (void)field.log(0); }, "wrong argument");
  test::expectThrowWithText<EArgumentException>([&] { (void)field.buildMonomial(-1, 1); },
                                                "Wrong argument");
  test::expectThrowWithText<EArgumentException>([&] { (void)TGenericGFPoly(field, {}); },
                                                "Wrong arguments");
  test::expectThrowWithText<EArgumentException>([&] { (void)poly.multiplyByMonomial(-1, 1); },
                                                "Wrong arguments");
  test::expectThrowWithText<EArgumentException>([&] { (void)poly.divide(field.Zero()); },
                                                "Divide by 0");
  // Not an argument error: a general one.
  test::expectThrowWithText<EArithmeticException>([&] { (void)field.inverse(0); },
                                                  "Artithmetic Exception");

  // Two fields with equal parameters are still different fields.
  const TGenericGFPoly twin(TGenericGF::Gf256Base1Second(), {1, 2});
  // Both fields have 0x12D and 256, so the check must compare the field objects, not their
  // parameters.
  const TGenericGFPoly original(TGenericGF::Gf256Base1(), {1, 2});
  const std::string_view mixed = "GenericGFPolys do not have same GenericGF field";
  test::expectThrowWithText<EArgumentException>([&] { (void)original.addOrSubtract(twin); }, mixed);
  test::expectThrowWithText<EArgumentException>([&] { (void)original.multiply(twin); }, mixed);
  test::expectThrowWithText<EArgumentException>([&] { (void)original.divide(twin); }, mixed);
}

TEST(TGenericGF, ToStringGivesPrimitiveAndSize) {
  EXPECT_EQ(TGenericGF::Gf256Base0().ToString(), "GF(0x11D,256)");
  EXPECT_EQ(TGenericGF::Gf4096().ToString(), "GF(0x1069,4096)");
  EXPECT_EQ(TGenericGF::Gf16().ToString(), "GF(0x13,16)");
}

TEST(TGenericGFPoly, ConstructionDropsLeadingZeros) {
  const TGenericGF& field = TGenericGF::Gf256Base0();
  const TGenericGFPoly five(field, {0, 0, 5});
  EXPECT_EQ(five.coefficients(), std::vector<int>{5});
  EXPECT_EQ(five.degree(), 0);
  EXPECT_FALSE(five.isZero());

  const TGenericGFPoly zero(field, {0, 0});
  // The zero polynomial keeps one coefficient, so the list is not empty and the degree is 0.
  EXPECT_EQ(zero.coefficients(), std::vector<int>{0});
  EXPECT_TRUE(zero.isZero());

  const TGenericGFPoly poly(field, {3, 0, 7});
  EXPECT_EQ(poly.degree(), 2);
  EXPECT_EQ(poly.getCoefficient(0), 7);
  EXPECT_EQ(poly.getCoefficient(2), 3);
  // Beyond either end a coefficient reads as 0 instead of throwing.
  EXPECT_EQ(poly.getCoefficient(3), 0);
  EXPECT_EQ(poly.getCoefficient(-1), 0);
}

// Σ c_k·a^k with each power built by repeated multiplication: the definition, with no Horner
// shortcut and no special case for a = 0 or 1.
int evaluateByDefinition(const TGenericGFPoly& poly, int a) {
  const TGenericGF& field = poly.Field();
  int sum = 0;
  // a^0 = 1 even for a = 0, which leaves just the constant term there.
  int power = 1;
  for (int k = 0; k <= poly.degree(); ++k) {
    sum ^= field.multiply(poly.getCoefficient(k), power);
    power = field.multiply(power, a);
  }
  return sum;
}

TGenericGFPoly randomPoly(const TGenericGF& field, std::mt19937& rng, int maxLength) {
  // At least one coefficient, since the constructor rejects an empty list.
  std::vector<int> coefficients(static_cast<std::size_t>(1 + randomBelow(rng, maxLength)));
  for (int& c : coefficients) {
    // Zeros are forced about a quarter of the time, so leading zeros, gaps and zero polynomials
    // turn up.
    c = randomBelow(rng, 4) == 0 ? 0 : randomBelow(rng, field.size());
  }
  return {field, coefficients};
}

TEST(TGenericGFPoly, ArithmeticAgreesWithEvaluation) {
  std::mt19937 rng(7);
  for (const TGenericGF* field :
       {&TGenericGF::Gf16(), &TGenericGF::Gf256Base0(), &TGenericGF::Gf4096()}) {
    SCOPED_TRACE(field->ToString());
    for (int trial = 0; trial < 200; ++trial) {
      const TGenericGFPoly a = randomPoly(*field, rng, 12);
      const TGenericGFPoly b = randomPoly(*field, rng, 8);
      const int scalar = randomBelow(rng, field->size());
      const int degree = randomBelow(rng, 5);
      const TGenericGFPoly sum = a.addOrSubtract(b);
      const TGenericGFPoly product = a.multiply(b);
      const TGenericGFPoly scaled = a.multiply(scalar);
      const TGenericGFPoly shifted = a.multiplyByMonomial(degree, scalar);
      const TGenericGFPoly monomial = field->buildMonomial(degree, scalar);
      // Evaluation preserves sums and products, so each result's value must equal the same
      // operation on the values of a and b. At 0 just the constant term counts, and at 1 the value
      // is the XOR of all coefficients.
      for (const int x : {0, 1, 2, randomBelow(rng, field->size())}) {
        const int ax = evaluateByDefinition(a, x);
        const int bx = evaluateByDefinition(b, x);
        ASSERT_EQ(a.evaluateAt(x), ax) << x;
        ASSERT_EQ(sum.evaluateAt(x), ax ^ bx);
        ASSERT_EQ(product.evaluateAt(x), field->multiply(ax, bx));
        ASSERT_EQ(scaled.evaluateAt(x), field->multiply(ax, scalar));
        ASSERT_EQ(shifted.evaluateAt(x), field->multiply(ax, monomial.evaluateAt(x)));
      }
      EXPECT_TRUE(a.addOrSubtract(a).isZero());
      if (!b.isZero()) {
        const auto [quotient, remainder] = a.divide(b);
        // isZero is asked separately because zero has degree 0: with a constant b the remainder is
        // zero, and 0 < 0 would fail.
        EXPECT_TRUE(remainder.isZero() || remainder.degree() < b.degree());
        // Comparing the lists works because leading zeros are dropped, so equal polynomials have
        // equal lists.
        EXPECT_EQ(quotient.multiply(b).addOrSubtract(remainder).coefficients(), a.coefficients());
      }
    }
  }
}

TEST(TGenericGFPoly, ToStringWritesCoefficientsAsPowersOfA) {
  // In the QR field 2 = α and 3 = α^25.
  const TGenericGF& field = TGenericGF::Gf256Base0();

  struct Case {
    std::vector<int> coefficients;
    std::string_view text;
  };

  // Zero terms are left out, a coefficient of 1 is written only for the constant term, and the
  // exponent is left out for x^1 and a^1. In {3, 1} the 3 becomes a^25 and the last 1 stays.
  const Case cases[] = {
      {{1, 2, 0, 3}, "x^3 + ax^2 + a^25"},
      {{1, 0}, "x"},
      {{3, 1}, "a^25x + 1"},
      {{2}, "a"},
      {{0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TGenericGFPoly(field, c.coefficients).ToString(), c.text);
  }
}

}  // namespace
}  // namespace tavoli::Common::ReedSolomon
