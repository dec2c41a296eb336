// Correction of one Reed–Solomon block in place (errors only, no erasures).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Common/ReedSolomon/GenericGF.h"

namespace tavoli::Common::ReedSolomon {

// A decoder bound to one field. It keeps no state between calls, so one decoder serves any
// number of blocks, and `decode` may run on several threads at once. The field must outlive
// the decoder (the shared fields of TGenericGF live for the whole program).
class TReedSolomonDecoder final {
 public:
  explicit TReedSolomonDecoder(const TGenericGF& field) noexcept : Ffield(&field) {}

  // Corrects `received` in place: one whole block, highest-order coefficient first, the data
  // codewords followed by `twoS` error-correction codewords, of a code whose generator is
  // ∏(x − α^(i+b)) for i = 0 … twoS − 1 with b the field's GeneratorBase.
  //
  // Returns true when the block is a codeword, as received or after correction; a block with
  // at most twoS div 2 wrong codewords is always repaired exactly. Returns false when the block
  // cannot be corrected, and then leaves `received` unchanged. A block with more errors than
  // that either fails or, where it lies within twoS div 2 codewords of another codeword, comes
  // back as that codeword: the mathematics cannot tell the two apart. Also returns false for
  // input outside the contract (a value that is not an element of the field, twoS < 0, or
  // twoS + GeneratorBase > field size). Never throws.
  [[nodiscard]] bool decode(std::span<int> received, int twoS) const;

 private:
  const TGenericGF* Ffield;
};

// Corrects one block of byte codewords in place: its first `numDataCodewords` are data, the rest
// error correction. `scratch` is the caller's working buffer (kept between calls to save
// allocations). On failure the block is left unchanged and the result is false.
[[nodiscard]] bool correctByteBlock(const TReedSolomonDecoder& decoder, std::vector<int>& scratch,
                                    std::span<std::uint8_t> codewordBytes, int numDataCodewords);

}  // namespace tavoli::Common::ReedSolomon
