// Decodes a sampled QR module grid into text: format and version, unmasking, codeword
// extraction, Reed–Solomon correction and the bit stream.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "engine/DecodeHints.h"
#include "engine/DecoderResult.h"

namespace tavoli::QrCode::Internal {

class TBitMatrixParser;

// Owned by one QR reader; keeps a codeword buffer between calls, so one decoder serves one
// thread at a time.
class TQRDecoder final {
 public:
  TQRDecoder();
  TQRDecoder(const TQRDecoder&) = delete;
  TQRDecoder& operator=(const TQRDecoder&) = delete;

  // Decodes `bits` (true = dark). When the grid does not decode as it is, tries its transpose,
  // which reads a mirror-image symbol, and marks such a result with a TQRCodeDecoderMetaData
  // in Other. The grid may be left unmasked or transposed. Returns nullptr when neither
  // attempt decodes. `hints` (may be nullptr) steer the bit stream's character-set guess.
  [[nodiscard]] std::unique_ptr<TDecoderResult> decode(Common::TBitMatrix& bits,
                                                       const TDecodeHints* hints);

  // The same for rows of booleans, image[i][j] being row i, column j. Returns nullptr for an
  // empty or non-square array.
  [[nodiscard]] std::unique_ptr<TDecoderResult> decode(const std::vector<std::vector<bool>>& image,
                                                       const TDecodeHints* hints);

 private:
  [[nodiscard]] std::unique_ptr<TDecoderResult> decode(TBitMatrixParser& parser,
                                                       const TDecodeHints* hints);
  // Corrects one block in place; true on success.
  [[nodiscard]] bool correctErrors(std::span<std::uint8_t> codewordBytes, int numDataCodewords);

  Common::ReedSolomon::TReedSolomonDecoder rsDecoder;
  std::vector<int> FcodewordInts;
};

}  // namespace tavoli::QrCode::Internal
