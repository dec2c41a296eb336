#include "engine/Common/ReedSolomon/ReedSolomonDecoder.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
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

  // The key equation σ(x)·S(x) ≡ ω(x) mod x^twoS, solved by the extended Euclidean algorithm
  // on x^twoS and S(x), stopped as soon as the remainder's degree drops below twoS div 2. All
  // remainders have degree at most twoS and so has every t (deg t_i = twoS − deg r_(i−1)), so
  // six buffers of twoS + 1 coefficients hold the whole run; three more take the locations,
  // the magnitudes and the terms of the root search (at most deg σ + 1 <= twoS + 1 of each).
  const int capacity = twoS + 1;
  std::vector<int> work(9 * index(capacity), 0);
  const auto buffer = [&work, capacity](int n) {
    return work.data() + n * capacity;
  };
  TPolyBuffer rLastLast{buffer(0), 0};
  TPolyBuffer rLast{buffer(1), twoS};
  TPolyBuffer r{buffer(2), 0};
  TPolyBuffer tLastLast{buffer(3), 0};
  TPolyBuffer tLast{buffer(4), 0};
  TPolyBuffer t{buffer(5), 0};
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
      return false;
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
      return false;
    }
  }

  const int sigmaTildeAtZero = t.coefficients[0];
  if (sigmaTildeAtZero == 0) {
    return false;
  }
  const int inverse = field.inverse(sigmaTildeAtZero);
  TPolyBuffer& sigma = t;
  TPolyBuffer& omega = r;
  for (int k = 0; k <= sigma.degree; ++k) {
    sigma.coefficients[k] = field.multiply(sigma.coefficients[k], inverse);
  }
  for (int k = 0; k <= omega.degree; ++k) {
    omega.coefficients[k] = field.multiply(omega.coefficients[k], inverse);
  }

  // Error locations X_i: the inverses of the roots of σ, found by trying every non-zero field
  // element (Chien search); a locator of degree 1, 1 + σ1·x, has its location σ1 directly.
  // Fewer roots than the degree of σ mean errors the code cannot locate.
  const int numErrors = sigma.degree;
  int* const locations = buffer(6);
  int found = 0;
  if (numErrors == 1) {
    locations[found++] = sigma.coefficients[1];
  } else {
    // Every non-zero element is some α^k. With terms[m] = σ_m·α^(k·m), σ(α^k) is the sum of
    // the terms, and the next element's terms are terms[m]·α^m: independent products instead
    // of one Horner chain per element. The roots are the same in any order of search.
    int* const terms = buffer(8);
    std::copy(sigma.coefficients, sigma.coefficients + numErrors + 1, terms);
    const int order = fieldSize - 1;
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
  }
  if (found < numErrors) {
    return false;
  }

  // Forney: e_i = X_i^(−b) · ω(X_i^−1) / ∏_(j≠i) (1 − X_j·X_i^−1). The locations are distinct,
  // so no factor of the denominator is zero.
  int* const magnitudes = buffer(7);
  for (int i = 0; i < found; ++i) {
    const int xiInverse = field.inverse(locations[i]);
    int denominator = 1;
    for (int j = 0; j < found; ++j) {
      if (i != j) {
        denominator = field.multiply(
            denominator, TGenericGF::addOrSubtract(1, field.multiply(locations[j], xiInverse)));
      }
    }
    magnitudes[i] = field.multiply(evaluate(field, omega, xiInverse), field.inverse(denominator));
    if (field.GeneratorBase() != 0) {
      magnitudes[i] = field.multiply(magnitudes[i], xiInverse);
    }
  }

  // Degrees of the error positions; a position before the start of the block fails.
  const std::ptrdiff_t length = std::ssize(received);
  int* const degrees = locations;  // converted in place: X_i = α^(d_i)
  for (int i = 0; i < found; ++i) {
    degrees[i] = field.log(locations[i]);
    if (degrees[i] > length - 1) {
      return false;
    }
  }

  // The steps above can "succeed" on a block with more errors than the code corrects (most
  // plainly when S(x) already has degree below twoS div 2 and no step runs at all), so the
  // corrections are only applied when they make the block a codeword. The syndromes of the
  // corrected block follow from those of the received one, syndromes being linear:
  // S'_j = S_j + Σ_i e_i·(α^(j+b))^(d_i) for an error e_i at degree d_i.
  const int order = fieldSize - 1;
  for (int j = 0; j < twoS; ++j) {
    const int exponent = j + field.GeneratorBase();
    int syndrome = syndromes[index(j)];
    for (int i = 0; i < found; ++i) {
      const int power =
          field.exp(static_cast<int>(static_cast<std::int64_t>(exponent) * degrees[i] % order));
      syndrome = TGenericGF::addOrSubtract(syndrome, field.multiply(magnitudes[i], power));
    }
    if (syndrome != 0) {
      return false;
    }
  }
  for (int i = 0; i < found; ++i) {
    received[static_cast<std::size_t>(length - 1 - degrees[i])] ^= magnitudes[i];
  }
  return true;
}

}  // namespace tavoli::Common::ReedSolomon
