/*
 * Chains the decoding stages for one sampled grid and gives a mirror-inverted symbol a second
 * chance. The row-of-booleans overload builds a matrix and hands it to the matrix overload, which
 * runs the private parser overload at most twice. Each stage there feeds the next, and a stage
 * that fails ends the attempt with nullptr. Block correction reuses one buffer held by the
 * decoder.
 */
#include "engine/QrCode/Internal/Decoder.h"

#include <cstddef>
#include <optional>

#include "engine/QrCode/Internal/BitMatrixParser.h"
#include "engine/QrCode/Internal/DataBlock.h"
#include "engine/QrCode/Internal/DecodedBitStreamParser.h"
#include "engine/QrCode/Internal/QRCodeDecoderMetaData.h"

namespace tavoli::QrCode::Internal {

TQRDecoder::TQRDecoder() : rsDecoder(Common::ReedSolomon::TGenericGF::Gf256Base0()) {}

std::unique_ptr<TDecoderResult> TQRDecoder::decode(const std::vector<std::vector<bool>>& image,
                                                   const TDecodeHints* hints) {
  std::optional<Common::TBitMatrix> bits = Common::squareBitMatrix(image);
  if (!bits) {
    return nullptr;
  }
  // The matrix is local, so unmasking and transposing never touch the caller's rows.
  return decode(*bits, hints);
}

std::unique_ptr<TDecoderResult> TQRDecoder::decode(Common::TBitMatrix& bits,
                                                   const TDecodeHints* hints) {
  std::optional<TBitMatrixParser> parser = TBitMatrixParser::createBitMatrixParser(bits);
  if (!parser) {
    return nullptr;
  }
  if (auto result = decode(*parser, hints)) {
    return result;
  }
  // Perhaps the symbol is printed mirror-inverted: put the mask back, read format and version
  // at transposed positions, transpose the grid and try again.
  parser->remask();
  parser->setMirror(true);
  // Both reads must come before mirror(): they look at transposed positions in a grid that is not
  // yet transposed.
  if (parser->readVersion() == nullptr || parser->readFormatInformation() == nullptr) {
    return nullptr;
  }
  parser->mirror();
  std::unique_ptr<TDecoderResult> result = decode(*parser, hints);
  if (result) {
    // Set on the second attempt alone, so a result without this object was read as the grid stood.
    result->setOther(std::make_unique<TQRCodeDecoderMetaData>(true));
  }
  return result;
}

std::unique_ptr<TDecoderResult> TQRDecoder::decode(TBitMatrixParser& parser,
                                                   const TDecodeHints* hints) {
  const TVersion* version = parser.readVersion();
  if (version == nullptr) {
    return nullptr;
  }
  const TFormatInformation* format = parser.readFormatInformation();
  if (format == nullptr) {
    return nullptr;
  }
  const TErrorCorrectionLevel& ecLevel = format->ErrorCorrectionLevel();
  const std::optional<std::vector<std::uint8_t>> codewords = parser.readCodewords();
  if (!codewords) {
    return nullptr;
  }
  std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(*codewords, *version, ecLevel);

  // Counts data codewords only: blocks with 15 and 16 of them give 31 bytes, whatever error
  // correction they carry.
  std::size_t totalBytes = 0;
  for (const TDataBlock& dataBlock : dataBlocks) {
    totalBytes += static_cast<std::size_t>(dataBlock.numDataCodewords());
  }
  std::vector<std::uint8_t> resultBytes;
  resultBytes.reserve(totalBytes);
  for (TDataBlock& dataBlock : dataBlocks) {
    std::vector<std::uint8_t>& codewordBytes = dataBlock.codewords();
    const int numDataCodewords = dataBlock.numDataCodewords();
    // One uncorrectable block fails the attempt, since a gap would shift every later bit of the
    // stream.
    if (!correctErrors(codewordBytes, numDataCodewords)) {
      return nullptr;
    }
    resultBytes.insert(resultBytes.end(), codewordBytes.begin(),
                       codewordBytes.begin() + numDataCodewords);
  }
  return TDecodedBitStreamParser::decode(resultBytes, *version, &ecLevel, hints);
}

bool TQRDecoder::correctErrors(std::span<std::uint8_t> codewordBytes, int numDataCodewords) {
  return Common::ReedSolomon::correctByteBlock(rsDecoder, FcodewordInts, codewordBytes,
                                               numDataCodewords);
}

}  // namespace tavoli::QrCode::Internal
