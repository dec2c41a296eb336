/*
 * Does finite-field arithmetic through power and logarithm tables, and polynomial algebra on top
 * of it. A field's constructor fills both tables, and from then on products and inverses become
 * additions and subtractions of exponents, while sums are XOR. Polynomial operations build a raw
 * coefficient vector and pass it to the polynomial constructor, which strips leading zeros;
 * degree(), isZero() and the division loop depend on that form. Operations on two polynomials
 * first check that both point to the same field object.
 */
#include "engine/Common/ReedSolomon/GenericGF.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "engine/Exceptions.h"

namespace tavoli::Common::ReedSolomon {

namespace {

// A negative value would wrap to a huge index, so the methods that take a degree deal with
// negative ones before calling this.
std::size_t index(int i) noexcept {
  return static_cast<std::size_t>(i);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGenericGFPoly

TGenericGFPoly::TGenericGFPoly(const TGenericGF& field, std::vector<int> coefficients)
    : Ffield(&field) {
  if (coefficients.empty()) {
    throw EArgumentException("Wrong arguments");
  }
  // This also runs while a field is still being built, for its FZero and FOne. It can read size()
  // then because Fsize is declared, and so initialized, before those two members.
  assert(std::all_of(coefficients.begin(), coefficients.end(),
                     [&field](int c) { return c >= 0 && c < field.size(); }));
  // A lone 0 is already the zero polynomial and stays. Otherwise {0, 0, 5} becomes {5}, and {0, 0}
  // becomes {0}.
  if (coefficients.size() > 1 && coefficients.front() == 0) {
    const auto firstNonZero =
        std::find_if(coefficients.begin(), coefficients.end(), [](int c) { return c != 0; });
    if (firstNonZero == coefficients.end()) {
      coefficients.assign(1, 0);
    } else {
      coefficients.erase(coefficients.begin(), firstNonZero);
    }
  }
  Fcoefficients = std::move(coefficients);
}

int TGenericGFPoly::getCoefficient(int degree) const noexcept {
  if (degree < 0 || degree > this->degree()) {
    return 0;
  }
  // Storage runs from the highest degree down, so the constant term is last: in {1, 0, 6}, degree
  // 2 is at position 0 and degree 0 at position 2.
  return Fcoefficients[Fcoefficients.size() - 1 - index(degree)];
}

int TGenericGFPoly::evaluateAt(int a) const {
  if (a == 0) {
    return getCoefficient(0);
  }
  // Each power of 1 is 1, so the value is just the XOR of the coefficients.
  if (a == 1) {
    int sum = 0;
    for (const int c : Fcoefficients) {
      sum = TGenericGF::addOrSubtract(sum, c);
    }
    return sum;
  }
  // Horner's rule: {p, q, r} is computed as (p·a + q)·a + r, with one multiplication per step and
  // no powers of a.
  int result = Fcoefficients.front();
  for (std::size_t i = 1; i < Fcoefficients.size(); ++i) {
    result = TGenericGF::addOrSubtract(Ffield->multiply(a, result), Fcoefficients[i]);
  }
  return result;
}

void TGenericGFPoly::checkSameField(const TGenericGFPoly& other) const {
  if (Ffield != other.Ffield) {
    throw EArgumentException("GenericGFPolys do not have same GenericGF field");
  }
}

TGenericGFPoly TGenericGFPoly::addOrSubtract(const TGenericGFPoly& other) const {
  checkSameField(other);
  if (isZero()) {
    return other;
  }
  if (other.isZero()) {
    return *this;
  }
  // On equal lengths the longer one is `other`; the sum is the same either way.
  const bool thisIsLonger = Fcoefficients.size() > other.Fcoefficients.size();
  const std::vector<int>& larger = thisIsLonger ? Fcoefficients : other.Fcoefficients;
  const std::vector<int>& smaller = thisIsLonger ? other.Fcoefficients : Fcoefficients;
  std::vector<int> sum(larger);
  const std::size_t lengthDiff = larger.size() - smaller.size();
  // Constant terms line up at the end of both vectors. With lengths 4 and 2, the first two
  // coefficients stay as copied and sum[2] combines larger[2] with smaller[0].
  for (std::size_t i = lengthDiff; i < larger.size(); ++i) {
    sum[i] = TGenericGF::addOrSubtract(smaller[i - lengthDiff], larger[i]);
  }
  // With equal lengths the leading terms can cancel: {3, 1} + {3, 2} gives {0, 3}, which the
  // constructor trims to {3}. The division loop needs this drop in degree to advance.
  return {*Ffield, std::move(sum)};
}

TGenericGFPoly TGenericGFPoly::multiply(const TGenericGFPoly& other) const {
  checkSameField(other);
  if (isZero() || other.isZero()) {
    return Ffield->Zero();
  }
  const std::vector<int>& a = Fcoefficients;
  const std::vector<int>& b = other.Fcoefficients;
  // Degrees add, so lengths 3 and 2 (degrees 2 and 1) give 4 coefficients (degree 3).
  std::vector<int> product(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      product[i + j] = TGenericGF::addOrSubtract(product[i + j], Ffield->multiply(a[i], b[j]));
    }
  }
  return {*Ffield, std::move(product)};
}

TGenericGFPoly TGenericGFPoly::multiply(int scalar) const {
  if (scalar == 0) {
    return Ffield->Zero();
  }
  if (scalar == 1) {
    return *this;
  }
  std::vector<int> product(Fcoefficients.size());
  for (std::size_t i = 0; i < product.size(); ++i) {
    product[i] = Ffield->multiply(Fcoefficients[i], scalar);
  }
  return {*Ffield, std::move(product)};
}

TGenericGFPoly TGenericGFPoly::multiplyByMonomial(int degree, int coefficient) const {
  if (degree < 0) {
    throw EArgumentException("Wrong arguments");
  }
  if (coefficient == 0) {
    return Ffield->Zero();
  }
  // The extra zeros at the low end are the shift by x^degree: {1, 3} times 2x^2 over GF(16) is {2,
  // 6, 0, 0}.
  std::vector<int> product(Fcoefficients.size() + index(degree), 0);
  for (std::size_t i = 0; i < Fcoefficients.size(); ++i) {
    product[i] = Ffield->multiply(Fcoefficients[i], coefficient);
  }
  return {*Ffield, std::move(product)};
}

std::pair<TGenericGFPoly, TGenericGFPoly> TGenericGFPoly::divide(
    const TGenericGFPoly& other) const {
  checkSameField(other);
  if (other.isZero()) {
    throw EArgumentException("Divide by 0");
  }
  TGenericGFPoly quotient = Ffield->Zero();
  TGenericGFPoly remainder = *this;
  // The leading coefficient of a non-zero polynomial is never 0, so this inverse exists; it serves
  // all the steps below.
  const int inverseDenominatorLeadingTerm = Ffield->inverse(other.getCoefficient(other.degree()));
  // The zero polynomial has degree 0, so without the isZero() test a constant divisor would keep
  // the loop running forever on a zero remainder.
  while (remainder.degree() >= other.degree() && !remainder.isZero()) {
    const int degreeDifference = remainder.degree() - other.degree();
    const int scale = Ffield->multiply(remainder.getCoefficient(remainder.degree()),
                                       inverseDenominatorLeadingTerm);
    quotient = quotient.addOrSubtract(Ffield->buildMonomial(degreeDifference, scale));
    // Both leading terms are equal and cancel, so the remainder loses at least one degree or
    // becomes zero. For {1, 0, 1} divided by {1, 1}, the remainder goes to {1, 1}, then {0}, and
    // the quotient ends as {1, 1}.
    remainder = remainder.addOrSubtract(other.multiplyByMonomial(degreeDifference, scale));
  }
  return {std::move(quotient), std::move(remainder)};
}

std::string TGenericGFPoly::ToString() const {
  std::string result;
  result.reserve(8 * index(degree() + 1));
  for (int degree = this->degree(); degree >= 0; --degree) {
    const int coefficient = getCoefficient(degree);
    // Skipping zeros also keeps log(), which throws for 0, from seeing one. The zero polynomial
    // therefore prints as an empty string.
    if (coefficient == 0) {
      continue;
    }
    // Field elements are never negative, so every separator is " + ".
    if (!result.empty()) {
      result += " + ";
    }
    if (degree == 0 || coefficient != 1) {
      const int alphaPower = Ffield->log(coefficient);
      // Only the constant term 1 gets here with power 0, since a coefficient of 1 on a higher term
      // is left out.
      if (alphaPower == 0) {
        result += '1';
      } else if (alphaPower == 1) {
        result += 'a';
      } else {
        result += "a^";
        result += std::to_string(alphaPower);
      }
    }
    if (degree == 1) {
      result += 'x';
    } else if (degree > 1) {
      result += "x^";
      result += std::to_string(degree);
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TGenericGF

TGenericGF::TGenericGF(int primitive, int size, int genBase)
    : FexpTable(index(size)),
      FlogTable(index(size)),
      Fprimitive(primitive),
      Fsize(size),
      FGeneratorBase(genBase),
      FZero(*this, {0}),
      FOne(*this, {1}) {
  assert(size >= 2 && size <= (1 << 16) && (size & (size - 1)) == 0);
  // α is the class of x modulo the primitive polynomial; multiplying by α is a shift, reduced
  // by the polynomial whenever the x^m term appears.
  int x = 1;
  // The last entry, at size − 1, wraps round to 1 again; inverse(1) reads it.
  for (int i = 0; i < size; ++i) {
    FexpTable[index(i)] = x;
    x <<= 1;
    if (x >= size) {
      // In GF(16) with 0x13, 8 shifts to 16, and 16 XOR 0x13 leaves 3, so α^4 = 3.
      x = (x ^ primitive) & (size - 1);
    }
  }
  // Stops one short of the repeated 1, which would otherwise overwrite log(1) = 0 with size − 1.
  // The entry for 0 has no meaning, and multiply() and log() handle 0 before any lookup.
  for (int i = 0; i < size - 1; ++i) {
    FlogTable[index(FexpTable[index(i)])] = i;
  }
}

const TGenericGF& TGenericGF::Gf1024() {
  static const TGenericGF field(0x409, 1024, 1);
  return field;
}

const TGenericGF& TGenericGF::Gf4096() {
  static const TGenericGF field(0x1069, 4096, 1);
  return field;
}

const TGenericGF& TGenericGF::Gf64() {
  static const TGenericGF field(0x43, 64, 1);
  return field;
}

const TGenericGF& TGenericGF::Gf16() {
  static const TGenericGF field(0x13, 16, 1);
  return field;
}

const TGenericGF& TGenericGF::Gf256Base1() {
  static const TGenericGF field(0x12D, 256, 1);
  return field;
}

const TGenericGF& TGenericGF::Gf256Base0() {
  // Base 0 makes the decoder's syndromes start at α^0 and lets errorMagnitudes leave out the extra
  // factor it applies for base 1.
  static const TGenericGF field(0x11D, 256, 0);
  return field;
}

const TGenericGF& TGenericGF::Gf64Second() {
  static const TGenericGF field(0x43, 64, 1);
  return field;
}

const TGenericGF& TGenericGF::Gf256Base1Second() {
  static const TGenericGF field(0x12D, 256, 1);
  return field;
}

int TGenericGF::inverse(int a) const {
  if (a == 0) {
    throw EArithmeticException("Artithmetic Exception");
  }
  // α^(size − 1) is 1, so the exponents of a and its inverse add up to size − 1. In GF(16), log(2)
  // = 1, so the inverse is exp(14) = 9.
  return exp(Fsize - log(a) - 1);
}

TGenericGFPoly TGenericGF::buildMonomial(int degree, int coefficient) const {
  if (degree < 0) {
    throw EArgumentException("Wrong argument");
  }
  if (coefficient == 0) {
    return FZero;
  }
  std::vector<int> coefficients(index(degree) + 1, 0);
  coefficients.front() = coefficient;
  return {*this, std::move(coefficients)};
}

std::string TGenericGF::ToString() const {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string hex;
  auto value = static_cast<unsigned>(Fprimitive);
  // Digits come out lowest first and go in at the front: 0x11D yields D, 1, 1. Testing at the end
  // gives a value of 0 its one digit.
  do {
    hex.insert(hex.begin(), kHexDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return "GF(0x" + hex + "," + std::to_string(Fsize) + ")";
}

}  // namespace tavoli::Common::ReedSolomon
