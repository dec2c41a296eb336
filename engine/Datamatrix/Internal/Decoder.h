// Decodes a sampled ECC 200 Data Matrix grid into text: size, codeword placement, block
// de-interleaving, Reed–Solomon correction and the bit stream.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "engine/Datamatrix/Internal/DataBlock.h"
#include "engine/DecoderResult.h"

namespace tavoli::Datamatrix::Internal {

// Owned by one Data Matrix reader; keeps a codeword buffer between calls, so one decoder serves
// one thread at a time.
class TDataMatrixDecoder final {
 public:
  TDataMatrixDecoder();
  TDataMatrixDecoder(const TDataMatrixDecoder&) = delete;
  TDataMatrixDecoder& operator=(const TDataMatrixDecoder&) = delete;

  // Decodes `bits`, one bit per module with the finder and timing borders included (true =
  // dark). Returns nullptr when the grid has no ECC 200 size, a block cannot be corrected or the
  // data are malformed.
  [[nodiscard]] std::unique_ptr<TDecoderResult> decode(const Common::TBitMatrix& bits);

  // The same for rows of booleans, image[i][j] being row i, column j. Returns nullptr for an
  // empty or non-square array.
  [[nodiscard]] std::unique_ptr<TDecoderResult> decode(const std::vector<std::vector<bool>>& image);

  // Corrects one block (data then error-correction codewords) in place and returns true, or
  // returns false and leaves the block unchanged.
  [[nodiscard]] bool correctErrors(std::span<std::uint8_t> codewordBytes, int numDataCodewords);

 private:
  // Corrects every block and gathers their data codewords in symbol order; false when a block
  // cannot be corrected.
  [[nodiscard]] bool correctBlocks(std::vector<TDataBlock>& dataBlocks,
                                   std::vector<std::uint8_t>& resultBytes);

  Common::ReedSolomon::TReedSolomonDecoder rsDecoder;
  std::vector<int> FcodewordInts;
};

}  // namespace tavoli::Datamatrix::Internal
