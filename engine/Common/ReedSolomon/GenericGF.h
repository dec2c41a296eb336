// Arithmetic in the Galois fields GF(2^m) that Reed–Solomon codes are built over, and
// polynomials with coefficients in such a field.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "engine/Exceptions.h"

namespace tavoli::Common::ReedSolomon {

class TGenericGF;

// A polynomial over a TGenericGF, coefficients highest degree first. The zero polynomial is
// exactly one coefficient 0; no other polynomial starts with 0.
//
// A value type: polynomials are immutable after construction and nothing holds on to one after
// the operation that made it, so sharing them by reference count would buy nothing (this is the
// form IGenericGFPoly takes in this engine). Every operation returns a new polynomial. A
// polynomial refers to its field, which must outlive it (the shared fields live for the whole
// program). Safe to read from several threads.
class TGenericGFPoly final {
 public:
  // Leading zeros are dropped; all zeros give the zero polynomial. Throws EArgumentException
  // "Wrong arguments" for an empty array. REQUIRES: every coefficient is an element of `field`.
  TGenericGFPoly(const TGenericGF& field, std::vector<int> coefficients);

  [[nodiscard]] const std::vector<int>& coefficients() const noexcept { return Fcoefficients; }

  [[nodiscard]] int degree() const noexcept { return static_cast<int>(Fcoefficients.size()) - 1; }

  [[nodiscard]] bool isZero() const noexcept { return Fcoefficients.front() == 0; }

  [[nodiscard]] const TGenericGF& Field() const noexcept { return *Ffield; }

  // The coefficient of x^degree; 0 for a degree the polynomial does not have (negative or
  // above degree()).
  [[nodiscard]] int getCoefficient(int degree) const noexcept;

  // The value at the field element `a`. REQUIRES: a is an element of the field.
  [[nodiscard]] int evaluateAt(int a) const;

  // Sum (equal to the difference in characteristic 2), product and Euclidean division. Each
  // throws EArgumentException "GenericGFPolys do not have same GenericGF field" when `other`
  // belongs to another field object, even one with the same parameters.
  [[nodiscard]] TGenericGFPoly addOrSubtract(const TGenericGFPoly& other) const;
  [[nodiscard]] TGenericGFPoly multiply(const TGenericGFPoly& other) const;
  // Returns {quotient, remainder}. Also throws EArgumentException "Divide by 0" when `other` is
  // the zero polynomial.
  [[nodiscard]] std::pair<TGenericGFPoly, TGenericGFPoly> divide(const TGenericGFPoly& other) const;

  // REQUIRES: scalar is an element of the field.
  [[nodiscard]] TGenericGFPoly multiply(int scalar) const;
  // This polynomial times coefficient·x^degree. Throws EArgumentException "Wrong arguments"
  // for a negative degree. REQUIRES: coefficient is an element of the field.
  [[nodiscard]] TGenericGFPoly multiplyByMonomial(int degree, int coefficient) const;

  // Diagnostic text such as "x^3 + ax^2 + a^25": terms from the highest degree down, a
  // coefficient other than 1 written as a power of the field's generator a.
  [[nodiscard]] std::string ToString() const;

 private:
  void checkSameField(const TGenericGFPoly& other) const;

  const TGenericGF* Ffield;
  std::vector<int> Fcoefficients;
};

// The field GF(size) with size = 2^m, built from a primitive polynomial, together with the
// generator base b of the Reed–Solomon codes over it (their generator polynomial is
// (x − α^b)(x − α^(b+1))…).
//
// Immutable after construction; neither copyable nor movable because polynomials refer to their
// field by address and two fields are the same only when they are the same object. The eight
// shared instances below are built on first use, thread-safely, and live until the program
// ends; callers hold references and never free them. Safe to use from several threads.
class TGenericGF final {
 public:
  // REQUIRES: size is a power of two from 2 to 2^16 and `primitive`, a bit mask including the
  // x^m term of size = 2^m, is a primitive polynomial; genBase is 0 or 1.
  TGenericGF(int primitive, int size, int genBase);

  TGenericGF(const TGenericGF&) = delete;
  TGenericGF& operator=(const TGenericGF&) = delete;

  // x^10 + x^3 + 1, 1024 elements, base 1. No reader of this engine uses it.
  [[nodiscard]] static const TGenericGF& Gf1024();
  // x^12 + x^6 + x^5 + x^3 + 1, 4096 elements, base 1. No reader uses it.
  [[nodiscard]] static const TGenericGF& Gf4096();
  // x^6 + x + 1, 64 elements, base 1. No reader uses it.
  [[nodiscard]] static const TGenericGF& Gf64();
  // x^4 + x + 1, 16 elements, base 1. No reader uses it.
  [[nodiscard]] static const TGenericGF& Gf16();
  // x^8 + x^5 + x^3 + x^2 + 1, 256 elements, base 1: the Data Matrix field (ISO/IEC 16022).
  [[nodiscard]] static const TGenericGF& Gf256Base1();
  // x^8 + x^4 + x^3 + x^2 + 1, 256 elements, base 0: the QR Code field (ISO/IEC 18004).
  [[nodiscard]] static const TGenericGF& Gf256Base0();
  // Separate objects equal in value to Gf64() and Gf256Base1(); no reader uses them. Being
  // distinct objects, their polynomials do not mix with those of their twins.
  [[nodiscard]] static const TGenericGF& Gf64Second();
  [[nodiscard]] static const TGenericGF& Gf256Base1Second();

  [[nodiscard]] static constexpr int addOrSubtract(int a, int b) noexcept { return a ^ b; }

  // α^a. REQUIRES: 0 <= a < size().
  [[nodiscard]] int exp(int a) const noexcept {
    assert(a >= 0 && a < Fsize);
    return FexpTable[static_cast<std::size_t>(a)];
  }

  // The i with α^i = a, 0 <= i < size() − 1. Throws EArgumentException "wrong argument" for
  // a = 0. REQUIRES: a < size().
  [[nodiscard]] int log(int a) const {
    if (a == 0) {
      throw EArgumentException("wrong argument");
    }
    assert(a > 0 && a < Fsize);
    return FlogTable[static_cast<std::size_t>(a)];
  }

  // a^−1. Throws EArithmeticException "Artithmetic Exception" for a = 0. REQUIRES: a < size().
  [[nodiscard]] int inverse(int a) const;

  // a · b. REQUIRES: a and b are elements of the field.
  [[nodiscard]] int multiply(int a, int b) const noexcept {
    assert(a >= 0 && a < Fsize && b >= 0 && b < Fsize);
    if (a == 0 || b == 0) {
      return 0;
    }
    // (log a + log b) mod (size − 1); both logs are below size − 1, so one subtraction does.
    int sum = FlogTable[static_cast<std::size_t>(a)] + FlogTable[static_cast<std::size_t>(b)];
    if (sum >= Fsize - 1) {
      sum -= Fsize - 1;
    }
    return FexpTable[static_cast<std::size_t>(sum)];
  }

  // coefficient · x^degree; Zero() when coefficient is 0. Throws EArgumentException
  // "Wrong argument" for a negative degree. REQUIRES: coefficient is an element of the field.
  [[nodiscard]] TGenericGFPoly buildMonomial(int degree, int coefficient) const;

  [[nodiscard]] int size() const noexcept { return Fsize; }

  [[nodiscard]] int GeneratorBase() const noexcept { return FGeneratorBase; }

  [[nodiscard]] const TGenericGFPoly& Zero() const noexcept { return FZero; }

  [[nodiscard]] const TGenericGFPoly& One() const noexcept { return FOne; }

  // "GF(0x11D,256)": the primitive in upper-case hexadecimal, then the size.
  [[nodiscard]] std::string ToString() const;

 private:
  std::vector<int> FexpTable;
  std::vector<int> FlogTable;
  int Fprimitive;
  int Fsize;
  int FGeneratorBase;
  TGenericGFPoly FZero;
  TGenericGFPoly FOne;
};

}  // namespace tavoli::Common::ReedSolomon
