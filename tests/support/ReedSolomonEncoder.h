// Systematic Reed–Solomon encoding, for building blocks and whole symbols in tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Common/ReedSolomon/GenericGF.h"

namespace tavoli::test {

// Encodes over one field with the code the decoder expects: generator polynomial
// g(x) = (x − α^b)(x − α^(b+1))…(x − α^(b+ecCount−1)) with b the field's GeneratorBase, check
// codewords = data(x)·x^ecCount mod g(x). Blocks are highest-order coefficient first, data
// then check codewords, as TReedSolomonDecoder takes them. Stateless; the field must outlive
// the encoder.
class TReedSolomonEncoder final {
 public:
  explicit TReedSolomonEncoder(const Common::ReedSolomon::TGenericGF& field) noexcept
      : Ffield(&field) {}

  // g(x) for `ecCount` check codewords. REQUIRES: 0 <= ecCount and ecCount + b <= field size.
  [[nodiscard]] Common::ReedSolomon::TGenericGFPoly generator(int ecCount) const;

  // The `ecCount` check codewords of `data`. REQUIRES: data are field elements.
  [[nodiscard]] std::vector<int> checkCodewords(std::span<const int> data, int ecCount) const;

  // `data` followed by its check codewords.
  [[nodiscard]] std::vector<int> encode(std::span<const int> data, int ecCount) const;

  // The same for byte codewords. REQUIRES: a field of 256 elements.
  [[nodiscard]] std::vector<std::uint8_t> encodeBytes(std::span<const std::uint8_t> data,
                                                      int ecCount) const;

 private:
  const Common::ReedSolomon::TGenericGF* Ffield;
};

}  // namespace tavoli::test
