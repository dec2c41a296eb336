/*
 * Repairs damaged codewords in a private copy and hands them back only once the result checks.
 * correctErrors drives the other functions: zero syndromes end the work at once, otherwise the
 * syndromes and erasures go through the key equation to a locator, whose roots give positions and
 * whose derivative helps give the values to subtract. A stage that finds no consistent answer
 * stops the repair with nullopt. Coefficients stay reduced modulo the field, and the functions
 * share no mutable state.
 */
#include "engine/Pdf417/Internal/ErrorCorrection.h"

#include <algorithm>
#include <cstddef>

#include "engine/Pdf417/Internal/ModulusGF.h"

namespace tavoli::Pdf417::Internal {

namespace {

constexpr TModulusGF kField;
using GF = TModulusGF;

std::size_t at(int i) noexcept {
  return static_cast<std::size_t>(i);
}

// Trailing zeros are ignored. The zero polynomial also gives 0, the same as a constant, so callers
// that must tell them apart use isZero.
int degree(const TPolynomial& p) noexcept {
  for (int d = static_cast<int>(p.size()) - 1; d > 0; --d) {
    if (p[at(d)] != 0) {
      return d;
    }
  }
  return 0;
}

bool isZero(const TPolynomial& p) noexcept {
  return std::all_of(p.begin(), p.end(), [](int c) { return c == 0; });
}

// Horner's rule from the highest coefficient down, so no powers of x are computed.
int evaluate(const TPolynomial& p, int x) noexcept {
  int value = 0;
  for (auto it = p.rbegin(); it != p.rend(); ++it) {
    value = GF::add(GF::multiply(value, x), *it);
  }
  return value;
}

TPolynomial multiply(const TPolynomial& a, const TPolynomial& b) {
  TPolynomial product(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == 0) {
      continue;
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
      product[i + j] = GF::add(product[i + j], GF::multiply(a[i], b[j]));
    }
  }
  return product;
}

// a − b·c·x^shift, in place.
void subtractScaled(TPolynomial& a, const TPolynomial& b, int c, int shift) {
  if (a.size() < b.size() + at(shift)) {
    a.resize(b.size() + at(shift), 0);
  }
  for (std::size_t i = 0; i < b.size(); ++i) {
    a[i + at(shift)] = GF::subtract(a[i + at(shift)], GF::multiply(b[i], c));
  }
}

}  // namespace

// The empty result is the signal for a consistent sequence; correctErrors uses it both to stop
// early and to check its repair.
TPolynomial syndromes(std::span<const int> received, int numEC) {
  TPolynomial s(at(numEC), 0);
  bool any = false;
  for (int j = 0; j < numEC; ++j) {
    const int x = kField.exp(j + 1);
    int value = 0;
    for (const int c : received) {
      value = GF::add(GF::multiply(value, x), c);
    }
    s[at(j)] = value;
    any = any || value != 0;
  }
  return any ? s : TPolynomial{};
}

// With n = 10, position 9 has locator 3^0 = 1 and contributes 1 − x, stored as {1, 928}. A
// position listed twice gives a double root, which chienSearch counts once and so rejects.
TPolynomial erasureLocator(std::span<const int> erasures, int n) {
  TPolynomial gamma{1};
  for (const int position : erasures) {
    const int locator = kField.exp(n - 1 - position);
    gamma = multiply(gamma, TPolynomial{1, GF::subtract(0, locator)});
  }
  return gamma;
}

std::optional<TKeyEquation> solveKeyEquation(const TPolynomial& syndromes,
                                             const TPolynomial& erasureLocator, int numEC,
                                             int numErasures) {
  // Ξ = Γ·S mod x^numEC
  TPolynomial xi = multiply(erasureLocator, syndromes);
  xi.resize(at(numEC), 0);

  // Euclid starts from x^numEC and Ξ with multipliers 0 and 1, which keeps r ≡ t·Ξ mod x^numEC at
  // every step. With numEC = 8 and 2 erasures, it stops once r has degree 4 or less.
  TPolynomial rLast(at(numEC) + 1, 0);
  rLast[at(numEC)] = 1;
  TPolynomial r = xi;
  TPolynomial tLast{0};
  TPolynomial t{1};
  // Stop once 2·deg(r) < numEC + erasures: then t locates the errors.
  while (2 * degree(r) >= numEC + numErasures) {
    if (isZero(r)) {
      return std::nullopt;
    }
    TPolynomial q{0};
    TPolynomial remainder = rLast;
    const int inverseLead = kField.inverse(r[at(degree(r))]);
    // Long division: each pass cancels the remainder's leading term and records its factor in q.
    while (!isZero(remainder) && degree(remainder) >= degree(r)) {
      const int shift = degree(remainder) - degree(r);
      const int scale = GF::multiply(remainder[at(degree(remainder))], inverseLead);
      if (q.size() <= at(shift)) {
        q.resize(at(shift) + 1, 0);
      }
      q[at(shift)] = GF::add(q[at(shift)], scale);
      subtractScaled(remainder, r, scale, shift);
    }
    TPolynomial tNext = tLast;
    const TPolynomial qt = multiply(q, t);
    subtractScaled(tNext, qt, 1, 0);
    rLast = std::move(r);
    r = std::move(remainder);
    tLast = std::move(t);
    t = std::move(tNext);
  }
  // The locator needs constant term 1, so a zero here cannot be normalised.
  const int t0 = t.empty() ? 0 : t[0];
  if (t0 == 0) {
    return std::nullopt;
  }
  const int scale = kField.inverse(t0);
  for (int& c : t) {
    c = GF::multiply(c, scale);
  }
  for (int& c : r) {
    c = GF::multiply(c, scale);
  }
  // Multiplying by Γ puts the erased positions among the roots, next to the errors t found.
  TKeyEquation key{multiply(t, erasureLocator), std::move(r)};
  key.locator.resize(at(degree(key.locator)) + 1);
  return key;
}

// A polynomial has no more roots than its degree, so the scan can stop once that many are found.
std::optional<std::vector<int>> chienSearch(const TPolynomial& locator, int n) {
  const int roots = degree(locator);
  std::vector<int> positions;
  for (int position = 0; position < n && static_cast<int>(positions.size()) < roots; ++position) {
    // The locator of position p is X = 3^(n − 1 − p); a root lies at X^−1.
    const int inverseLocator = kField.inverse(kField.exp(n - 1 - position));
    if (evaluate(locator, inverseLocator) == 0) {
      positions.push_back(position);
    }
  }
  if (static_cast<int>(positions.size()) != roots) {
    return std::nullopt;
  }
  return positions;
}

std::vector<int> forneyValues(const TKeyEquation& key, std::span<const int> positions, int n) {
  // Ψ'(x): the formal derivative.
  TPolynomial derivative(std::max<std::size_t>(key.locator.size(), 2) - 1, 0);
  for (std::size_t i = 1; i < key.locator.size(); ++i) {
    derivative[i - 1] = GF::multiply(key.locator[i], static_cast<int>(i % GF::kModulus));
  }
  std::vector<int> values;
  values.reserve(positions.size());
  for (const int position : positions) {
    const int inverseLocator = kField.inverse(kField.exp(n - 1 - position));
    const int denominator = evaluate(derivative, inverseLocator);
    // A zero derivative means a repeated root. The −1 lies outside the field's values, so
    // correctErrors can recognise it as a failure.
    if (denominator == 0) {
      values.push_back(-1);
      continue;
    }
    // e = −Ω(X^−1) / Ψ'(X^−1) for roots 3^1…: the first root's power cancels X.
    values.push_back(GF::subtract(
        0, GF::multiply(evaluate(key.evaluator, inverseLocator), kField.inverse(denominator))));
  }
  return values;
}

std::optional<int> correctErrors(std::span<int> codewords, int numEC, std::span<const int> erasures,
                                 int reserve) {
  const int n = static_cast<int>(codewords.size());
  if (numEC < 1 || numEC >= n || n > GF::kOrder) {
    return std::nullopt;
  }
  // Erased positions are checked too, so their placeholders must also be valid field values.
  if (std::any_of(codewords.begin(), codewords.end(),
                  [](int c) { return c < 0 || c >= GF::kModulus; })) {
    return std::nullopt;
  }
  const int numErasures = static_cast<int>(erasures.size());
  if (numErasures > numEC - reserve ||
      std::any_of(erasures.begin(), erasures.end(), [n](int p) { return p < 0 || p >= n; })) {
    return std::nullopt;
  }
  const TPolynomial s = syndromes(codewords, numEC);
  if (s.empty()) {
    return 0;
  }
  const std::optional<TKeyEquation> key =
      solveKeyEquation(s, erasureLocator(erasures, n), numEC, numErasures);
  if (!key) {
    return std::nullopt;
  }
  // The positions include the erasures, which cost one codeword each against two for an error.
  // With numEC = 8 and reserve = 2, 4 positions of which 2 are erased cost 2·2 + 2 = 6 and pass; a
  // fifth makes 8 and fails.
  const std::optional<std::vector<int>> positions = chienSearch(key->locator, n);
  if (!positions ||
      2 * (static_cast<int>(positions->size()) - numErasures) + numErasures > numEC - reserve) {
    return std::nullopt;
  }
  const std::vector<int> values = forneyValues(*key, *positions, n);
  std::vector<int> repaired(codewords.begin(), codewords.end());
  int changed = 0;
  for (std::size_t i = 0; i < positions->size(); ++i) {
    if (values[i] < 0) {
      return std::nullopt;
    }
    int& c = repaired[at((*positions)[i])];
    c = GF::subtract(c, values[i]);
    // An erased codeword whose placeholder was already right has error value 0 and is not counted.
    changed += values[i] != 0 ? 1 : 0;
  }
  if (!syndromes(repaired, numEC).empty()) {
    return std::nullopt;
  }
  std::copy(repaired.begin(), repaired.end(), codewords.begin());
  return changed;
}

}  // namespace tavoli::Pdf417::Internal
