#include "tests/support/ReedSolomonEncoder.h"

#include <cassert>
#include <cstddef>

namespace tavoli::test {

using Common::ReedSolomon::TGenericGFPoly;

TGenericGFPoly TReedSolomonEncoder::generator(int ecCount) const {
  assert(ecCount >= 0 && ecCount + Ffield->GeneratorBase() <= Ffield->size());
  TGenericGFPoly g = Ffield->One();
  for (int i = 0; i < ecCount; ++i) {
    // x − α^(i+b), and minus is plus in characteristic 2.
    g = g.multiply(TGenericGFPoly(*Ffield, {1, Ffield->exp(i + Ffield->GeneratorBase())}));
  }
  return g;
}

std::vector<int> TReedSolomonEncoder::checkCodewords(std::span<const int> data, int ecCount) const {
  // Long division of data(x)·x^ecCount by the monic g(x), one data codeword at a time: the
  // running remainder shifts up one degree and g times the overflowing coefficient is removed.
  const std::vector<int> g = generator(ecCount).coefficients();
  const std::size_t count = static_cast<std::size_t>(ecCount);
  std::vector<int> remainder(count, 0);
  for (const int d : data) {
    const int factor = count == 0 ? 0 : d ^ remainder.front();
    for (std::size_t i = 0; i + 1 < count; ++i) {
      remainder[i] = remainder[i + 1] ^ Ffield->multiply(factor, g[i + 1]);
    }
    if (count > 0) {
      remainder.back() = Ffield->multiply(factor, g[count]);
    }
  }
  return remainder;
}

std::vector<int> TReedSolomonEncoder::encode(std::span<const int> data, int ecCount) const {
  std::vector<int> block(data.begin(), data.end());
  const std::vector<int> check = checkCodewords(data, ecCount);
  block.insert(block.end(), check.begin(), check.end());
  return block;
}

std::vector<std::uint8_t> TReedSolomonEncoder::encodeBytes(std::span<const std::uint8_t> data,
                                                           int ecCount) const {
  assert(Ffield->size() == 256);
  const std::vector<int> values(data.begin(), data.end());
  std::vector<std::uint8_t> block(data.begin(), data.end());
  for (const int c : checkCodewords(values, ecCount)) {
    block.push_back(static_cast<std::uint8_t>(c));
  }
  return block;
}

}  // namespace tavoli::test
