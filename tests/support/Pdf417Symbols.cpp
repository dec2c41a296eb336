/*
 * Makes PDF417 symbols in three steps: pdf417Codewords adds length, padding and error correction
 * to the data, pdf417Rows turns the codewords into one module string per row, and renderPdf417
 * draws those rows as stacked linear symbols. The first two must be given the same columns and
 * ecLevel, since the row indicators repeat these values.
 */
#include "tests/support/Pdf417Symbols.h"

#include <cstddef>
#include <string_view>

#include "engine/Pdf417/Internal/CodewordTable.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::test {

namespace {

constexpr int kModulus = 929;

std::size_t at(int i) noexcept {
  return static_cast<std::size_t>(i);
}

// The negated remainder of data·x^k by ∏(x − 3^i), i = 1…k.
std::vector<int> errorCorrection(const std::vector<int>& data, int k) {
  // Coefficients run from the highest power down, and each round multiplies by (x − root). After
  // two rounds, with roots 3 and 9, this is {1, 917, 27}, that is x² − 12x + 27 modulo 929.
  std::vector<int> generator{1};
  int root = 1;
  for (int i = 1; i <= k; ++i) {
    root = root * 3 % kModulus;
    std::vector<int> next(generator.size() + 1, 0);
    for (std::size_t j = 0; j < generator.size(); ++j) {
      next[j] = (next[j] + generator[j]) % kModulus;
      next[j + 1] = (next[j + 1] + kModulus - generator[j] * root % kModulus) % kModulus;
    }
    generator = std::move(next);
  }
  std::vector<int> work(data);
  work.resize(data.size() + at(k), 0);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const int c = work[i];
    // The leading coefficient is 1, so c is the quotient digit itself. Index 0 is skipped because
    // work[i] is not read again.
    for (std::size_t j = 1; j < generator.size(); ++j) {
      work[i + j] = (work[i + j] + kModulus - c * generator[j] % kModulus) % kModulus;
    }
  }
  std::vector<int> ec(work.begin() + static_cast<std::ptrdiff_t>(data.size()), work.end());
  for (int& c : ec) {
    // Negating makes data and check codewords together divisible by the generator: data {5} with k
    // = 2 gives {869, 135}. The outer remainder keeps 0 from becoming 929.
    c = (kModulus - c) % kModulus;
  }
  return ec;
}

std::string modules(int value, int clusterIndex) {
  const Pdf417::Internal::TPattern pattern =
      Pdf417::Internal::patternOfCodeword(value, clusterIndex);
  std::string out;
  for (int bit = 16; bit >= 0; --bit) {
    out += ((pattern >> bit) & 1U) != 0 ? '1' : '0';
  }
  return out;
}

}  // namespace

std::vector<int> pdf417Codewords(const std::vector<int>& data, int columns, int ecLevel) {
  const int k = 1 << (ecLevel + 1);
  const int used = static_cast<int>(data.size()) + 1 + k;
  int rows = (used + columns - 1) / columns;
  rows = rows < 3 ? 3 : rows;
  // The first codeword counts itself, the data and the pads, but not the check codewords. Five
  // data codewords in 4 columns at level 0 (k = 2) need 8 places; the minimum of 3 rows gives 12,
  // so this is 10 and four pads of 900 follow.
  std::vector<int> codewords{rows * columns - k};
  codewords.insert(codewords.end(), data.begin(), data.end());
  codewords.resize(at(rows * columns - k), 900);
  // Runs after padding, as the check codewords cover the length and the pads too.
  const std::vector<int> ec = errorCorrection(codewords, k);
  codewords.insert(codewords.end(), ec.begin(), ec.end());
  return codewords;
}

std::vector<std::string> pdf417Rows(const std::vector<int>& codewords, int columns, int ecLevel,
                                    bool compact) {
  const int rows = static_cast<int>(codewords.size()) / columns;
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    const int cluster = r % 3;
    const int base = 30 * (r / 3);
    const int rowsInfo = (rows - 1) / 3;
    const int ecInfo = 3 * ecLevel + (rows - 1) % 3;
    // Row count, error level and column count take turns over three rows, in a different order on
    // each side. With 10 rows, 4 columns and level 2, row 4 has cluster 1 and base 30, so left is
    // 30 + 6 and right is 30 + 3.
    const int left = base + (cluster == 0 ? rowsInfo : cluster == 1 ? ecInfo : columns - 1);
    const int right = base + (cluster == 0 ? columns - 1 : cluster == 1 ? rowsInfo : ecInfo);
    std::string row = "11111111010101000";
    row += modules(left, cluster);
    for (int c = 0; c < columns; ++c) {
      row += modules(codewords[at(r * columns + c)], cluster);
    }
    // The compact form drops the right indicator and shortens the stop pattern to one dark module.
    if (compact) {
      row += "1";
    } else {
      row += modules(right, cluster);
      row += "111111101000101001";
    }
    out.push_back(std::move(row));
  }
  return out;
}

Platform::TBitmap renderPdf417(const std::vector<std::string>& rows, int moduleWidth, int rowHeight,
                               int quiet, bool upsideDown) {
  // Here quiet is in pixels, while renderLinear counts its quiet zone in modules.
  const int width = static_cast<int>(rows.front().size()) * moduleWidth + 2 * quiet;
  const int height = static_cast<int>(rows.size()) * rowHeight + 2 * quiet;
  std::vector<LinearPlacement> placements;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Reversing the row order is half of the 180 degree turn; the placement's upsideDown flag
    // reverses the modules within each row.
    const int index = upsideDown ? static_cast<int>(rows.size() - 1 - r) : static_cast<int>(r);
    placements.push_back(LinearPlacement{rows[r], moduleWidth, quiet, quiet + index * rowHeight,
                                         rowHeight, upsideDown});
  }
  return renderLinearScene(width, height, placements);
}

}  // namespace tavoli::test
