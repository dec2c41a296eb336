#include "engine/Common/ReedSolomon/ReedSolomonDecoder.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tavoli::Common::ReedSolomon {

namespace {

std::size_t index(int i) noexcept {
  return static_cast<std::size_t>(i);
}

// A polynomial held in a caller's buffer, lowest degree first. `degree` is that of the highest
// non-zero coefficient, 0 for the zero polynomial. The decoder works on these instead of
// TGenericGFPoly so that one block costs a fixed number of allocations however many errors
// it holds; the arithmetic is the same, term for term.
struct TPolyBuffer {
  int* coefficients;
  int degree;

  [[nodiscard]] int leading() const noexcept { return coefficients[degree]; }

  [[nodiscard]] bool isZero() const noexcept { return degree == 0 && coefficients[0] == 0; }

  void normalize() noexcept {
    while (degree > 0 && coefficients[degree] == 0) {
      --degree;
    }
  }

  void assign(const TPolyBuffer& other, int capacity) noexcept {
    std::copy(other.coefficients, other.coefficients + other.degree + 1, coefficients);
    std::fill(coefficients + other.degree + 1, coefficients + capacity, 0);
    degree = other.degree;
  }

  void setConstant(int value, int capacity) noexcept {
    std::fill(coefficients, coefficients + capacity, 0);
    coefficients[0] = value;
    degree = 0;
  }
};

// α^a · v for a field element v and 0 <= a < size − 1.
int multiplyByAlphaPower(const TGenericGF& field, int v, int a) {
  if (v == 0) {
    return 0;
  }
  int exponent = field.log(v) + a;
  if (exponent >= field.size() - 1) {
    exponent -= field.size() - 1;
  }
  return field.exp(exponent);
}

// received(α^(j+b)) for j = 0 … twoS − 1 into `syndromes`; true iff all are zero. Horner's
// rule runs for all syndromes side by side, one codeword at a time, so that the steps of one
// codeword do not wait on each other.
bool computeSyndromes(const TGenericGF& field, std::span<const int> received,
                      std::span<int> syndromes) {
  std::fill(syndromes.begin(), syndromes.end(), 0);
  const int order = field.size() - 1;
  const int base = field.GeneratorBase();
  for (const int c : received) {
    for (std::size_t j = 0; j < syndromes.size(); ++j) {
      // j + b reaches size − 1, which is α^0 again, only when twoS + b = size.
      const int exponent = static_cast<int>(j) + base == order ? 0 : static_cast<int>(j) + base;
      syndromes[j] =
          TGenericGF::addOrSubtract(multiplyByAlphaPower(field, syndromes[j], exponent), c);
    }
  }
  return std::all_of(syndromes.begin(), syndromes.end(), [](int s) { return s == 0; });
}

// p(a) by Horner's rule.
int evaluate(const TGenericGF& field, const TPolyBuffer& poly, int a) {
  int value = poly.coefficients[poly.degree];
  for (int k = poly.degree - 1; k >= 0; --k) {
    value = TGenericGF::addOrSubtract(field.multiply(a, value), poly.coefficients[k]);
  }
  return value;
}

// The working memory of one block: nine polynomials of twoS + 1 coefficients, so that a block
// costs a fixed number of allocations however many errors it holds. All remainders of the
// Euclidean run have degree at most twoS and so has every t (deg t_i = twoS − deg r_(i−1)), so
// six buffers hold the whole run; three more take the locations, the magnitudes and the terms
// of the root search (at most deg σ + 1 <= twoS + 1 of each).
class TWorkspace {
 public:
  explicit TWorkspace(int twoS) : FCapacity(twoS + 1), FCoefficients(9 * index(twoS + 1), 0) {}

  [[nodiscard]] int capacity() const noexcept { return FCapacity; }

  [[nodiscard]] int* buffer(int n) noexcept {
    return FCoefficients.data() + static_cast<std::ptrdiff_t>(n) * FCapacity;
  }

 private:
  int FCapacity;
  std::vector<int> FCoefficients;
};

// The error locator σ and evaluator ω of the key equation σ(x)·S(x) ≡ ω(x) mod x^twoS, both
// scaled so that σ(0) = 1; they live in the workspace.
struct TKeyEquation {
  TPolyBuffer sigma;
  TPolyBuffer omega;
};

// Solves the key equation by the extended Euclidean algorithm on x^twoS and S(x), stopped as
// soon as the remainder's degree drops below twoS div 2. nullopt when the run breaks down (a
// zero remainder, a quotient that does not reduce, σ(0) = 0): more errors than the code locates.
std::optional<TKeyEquation> solveKeyEquation(const TGenericGF& field,
                                             std::span<const int> syndromes, int twoS,
                                             TWorkspace& work) {
  const int capacity = work.capacity();
  TPolyBuffer rLastLast{work.buffer(0), 0};
  TPolyBuffer rLast{work.buffer(1), twoS};
  TPolyBuffer r{work.buffer(2), 0};
  TPolyBuffer tLastLast{work.buffer(3), 0};
  TPolyBuffer tLast{work.buffer(4), 0};
  TPolyBuffer t{work.buffer(5), 0};
  rLast.coefficients[twoS] = 1;
  std::copy(syndromes.begin(), syndromes.end(), r.coefficients);
  r.degree = twoS > 0 ? twoS - 1 : 0;
  r.normalize();
  t.coefficients[0] = 1;

  while (r.degree >= twoS / 2) {
    // Rotate: the oldest buffers are reused for the new remainder and the new t.
    std::swap(rLastLast, rLast);
    std::swap(rLast, r);
    std::swap(tLastLast, tLast);
    std::swap(tLast, t);
    if (rLast.isZero()) {
      return std::nullopt;
    }
    r.assign(rLastLast, capacity);
    // t = q·tLast + tLastLast, accumulated one term of the quotient q at a time.
    t.assign(tLastLast, capacity);
    const int denominatorLeadingTermInverse = field.inverse(rLast.leading());
    while (r.degree >= rLast.degree && !r.isZero()) {
      const int degreeDiff = r.degree - rLast.degree;
      const int scale = field.multiply(r.leading(), denominatorLeadingTermInverse);
      for (int k = 0; k <= rLast.degree; ++k) {
        r.coefficients[k + degreeDiff] ^= field.multiply(scale, rLast.coefficients[k]);
      }
      r.normalize();
      if (!tLast.isZero()) {
        assert(degreeDiff + tLast.degree <= twoS);
        for (int k = 0; k <= tLast.degree; ++k) {
          t.coefficients[k + degreeDiff] ^= field.multiply(scale, tLast.coefficients[k]);
        }
      }
    }
    t.degree = twoS;
    t.normalize();
    if (r.degree >= rLast.degree) {
      return std::nullopt;
    }
  }

  const int sigmaTildeAtZero = t.coefficients[0];
  if (sigmaTildeAtZero == 0) {
    return std::nullopt;
  }
  const int inverse = field.inverse(sigmaTildeAtZero);
  for (int k = 0; k <= t.degree; ++k) {
    t.coefficients[k] = field.multiply(t.coefficients[k], inverse);
  }
  for (int k = 0; k <= r.degree; ++k) {
    r.coefficients[k] = field.multiply(r.coefficients[k], inverse);
  }
  return TKeyEquation{t, r};
}

// Error locations X_i: the inverses of the roots of σ, found by trying every non-zero field
// element (Chien search) into `locations`; a locator of degree 1, 1 + σ1·x, has its location
// σ1 directly. Returns how many were found, at most deg σ; fewer than the degree of σ mean
// errors the code cannot locate. `terms` holds deg σ + 1 values of scratch.
int findErrorLocations(const TGenericGF& field, const TPolyBuffer& sigma, int* locations,
                       int* terms) {
  const int numErrors = sigma.degree;
  if (numErrors == 1) {
    locations[0] = sigma.coefficients[1];
    return 1;
  }
  // Every non-zero element is some α^k. With terms[m] = σ_m·α^(k·m), σ(α^k) is the sum of
  // the terms, and the next element's terms are terms[m]·α^m: independent products instead
  // of one Horner chain per element. The roots are the same in any order of search.
  std::copy(sigma.coefficients, sigma.coefficients + numErrors + 1, terms);
  const int order = field.size() - 1;
  int found = 0;
  for (int k = 0; k < order && found < numErrors; ++k) {
    int sum = 0;
    for (int m = 0; m <= numErrors; ++m) {
      sum = TGenericGF::addOrSubtract(sum, terms[m]);
    }
    if (sum == 0) {
      // The inverse of α^k is α^(order − k), and α^order = α^0.
      locations[found++] = field.exp(order - k);
    }
    for (int m = 1; m <= numErrors; ++m) {
      terms[m] = multiplyByAlphaPower(field, terms[m], m == order ? 0 : m);
    }
  }
  return found;
}

// Forney: e_i = X_i^(−b) · ω(X_i^−1) / ∏_(j≠i) (1 − X_j·X_i^−1) into `magnitudes`. The
// locations are distinct, so no factor of the denominator is zero.
void errorMagnitudes(const TGenericGF& field, const TPolyBuffer& omega,
                     std::span<const int> locations, int* magnitudes) {
  for (std::size_t i = 0; i < locations.size(); ++i) {
    const int xiInverse = field.inverse(locations[i]);
    int denominator = 1;
    for (std::size_t j = 0; j < locations.size(); ++j) {
      if (i != j) {
        denominator = field.multiply(
            denominator, TGenericGF::addOrSubtract(1, field.multiply(locations[j], xiInverse)));
      }
    }
    int magnitude = field.multiply(evaluate(field, omega, xiInverse), field.inverse(denominator));
    if (field.GeneratorBase() != 0) {
      magnitude = field.multiply(magnitude, xiInverse);
    }
    magnitudes[i] = magnitude;
  }
}

// Whether the corrections make the block a codeword. The steps before can "succeed" on a block
// with more errors than the code corrects (most plainly when S(x) already has degree below
// twoS div 2 and no step runs at all), so the corrections are only applied when they pass.
// The syndromes of the corrected block follow from those of the received one, syndromes being
// linear: S'_j = S_j + Σ_i e_i·(α^(j+b))^(d_i) for an error e_i at degree d_i.
bool correctsToCodeword(const TGenericGF& field, std::span<const int> syndromes,
                        std::span<const int> degrees, const int* magnitudes) {
  const int order = field.size() - 1;
  for (std::size_t j = 0; j < syndromes.size(); ++j) {
    const int exponent = static_cast<int>(j) + field.GeneratorBase();
    int syndrome = syndromes[j];
    for (std::size_t i = 0; i < degrees.size(); ++i) {
      const int power =
          field.exp(static_cast<int>(static_cast<std::int64_t>(exponent) * degrees[i] % order));
      syndrome = TGenericGF::addOrSubtract(syndrome, field.multiply(magnitudes[i], power));
    }
    if (syndrome != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool TReedSolomonDecoder::decode(std::span<int> received, int twoS) const {
  const TGenericGF& field = *Ffield;
  const int fieldSize = field.size();
  if (twoS < 0 || twoS + field.GeneratorBase() > fieldSize ||
      std::any_of(received.begin(), received.end(),
                  [fieldSize](int c) { return c < 0 || c >= fieldSize; })) {
    return false;
  }

  std::vector<int> syndromes(index(twoS));
  if (computeSyndromes(field, received, syndromes)) {
    return true;
  }

  TWorkspace work(twoS);
  const std::optional<TKeyEquation> key = solveKeyEquation(field, syndromes, twoS, work);
  if (!key) {
    return false;
  }
  int* const locations = work.buffer(6);
  const int found = findErrorLocations(field, key->sigma, locations, work.buffer(8));
  if (found < key->sigma.degree) {
    return false;
  }
  const std::span<const int> located(locations, index(found));
  int* const magnitudes = work.buffer(7);
  errorMagnitudes(field, key->omega, located, magnitudes);

  // Degrees of the error positions (X_i = α^(d_i), converted in place); a position before the
  // start of the block fails.
  const std::ptrdiff_t length = std::ssize(received);
  for (int i = 0; i < found; ++i) {
    locations[i] = field.log(locations[i]);
    if (locations[i] > length - 1) {
      return false;
    }
  }
  if (!correctsToCodeword(field, syndromes, located, magnitudes)) {
    return false;
  }
  for (int i = 0; i < found; ++i) {
    received[static_cast<std::size_t>(length - 1 - locations[i])] ^= magnitudes[i];
  }
  return true;
}

bool correctByteBlock(const TReedSolomonDecoder& decoder, std::vector<int>& scratch,
                      std::span<std::uint8_t> codewordBytes, int numDataCodewords) {
  scratch.assign(codewordBytes.begin(), codewordBytes.end());
  const int numCodewords = static_cast<int>(codewordBytes.size());
  if (!decoder.decode(scratch, numCodewords - numDataCodewords)) {
    return false;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(numDataCodewords); ++i) {
    codewordBytes[i] = static_cast<std::uint8_t>(scratch[i]);
  }
  return true;
}

}  // namespace tavoli::Common::ReedSolomon
