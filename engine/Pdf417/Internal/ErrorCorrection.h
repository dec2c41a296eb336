// Reed–Solomon correction of a PDF417 codeword sequence over GF(929), with erasures. The
// generator is ∏(x − 3^i), i = 1…k, and the symbol stores the negated remainder, so a clean
// sequence, read as a polynomial with the first codeword highest, vanishes at 3^1…3^k.
//
// The stages run one after the other, each a function of plain values: syndromes, the
// erasure locator, Euclid's algorithm on the key equation, the Chien search for error
// positions and Forney's formula for their values.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace tavoli::Pdf417::Internal {

// Polynomials over GF(929), lowest degree first.
using TPolynomial = std::vector<int>;

// S_j = received(3^j) for j = 1…numEC, as S(x) = Σ S_(j+1) x^j; empty when all are zero.
[[nodiscard]] TPolynomial syndromes(std::span<const int> received, int numEC);

// Γ(x) = ∏(1 − X x) over the erasures' locators X = 3^(n − 1 − position).
[[nodiscard]] TPolynomial erasureLocator(std::span<const int> erasures, int n);

// The error-and-erasure locator Ψ and evaluator Ω from the syndromes and the erasure
// locator, by Euclid's algorithm on x^numEC and Γ·S; nullopt when more is wrong than the
// code can locate.
struct TKeyEquation {
  TPolynomial locator;
  TPolynomial evaluator;
};

[[nodiscard]] std::optional<TKeyEquation> solveKeyEquation(const TPolynomial& syndromes,
                                                           const TPolynomial& erasureLocator,
                                                           int numEC, int numErasures);

// The positions (0 = first codeword) where the locator has its roots; nullopt when it has
// fewer roots among the n positions than its degree.
[[nodiscard]] std::optional<std::vector<int>> chienSearch(const TPolynomial& locator, int n);

// The error value at each position, by Forney's formula.
[[nodiscard]] std::vector<int> forneyValues(const TKeyEquation& key, std::span<const int> positions,
                                            int n);

// Corrects `codewords` (data then `numEC` error-correction codewords) in place, treating the
// positions in `erasures` as unknown. Returns the number of codewords changed, or nullopt
// (codewords unchanged) when the sequence cannot be corrected: 2·errors + erasures > numEC −
// reserve, a value outside 0…928, or a repair that does not check. A `reserve` of
// error-correction codewords left unspent keeps a badly read grid from being "repaired" into
// another codeword: with none left, a garbled grid nearly always finds one. Never throws for
// bad input.
[[nodiscard]] std::optional<int> correctErrors(std::span<int> codewords, int numEC,
                                               std::span<const int> erasures, int reserve = 0);

}  // namespace tavoli::Pdf417::Internal
